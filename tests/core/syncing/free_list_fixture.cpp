/*
 * Builds encrypted server lists in the nesting that the decoder has to undo: each server record is
 * dumped and encrypted under the entry key, the collected entries and statuses are dumped to text,
 * and the object holding both texts is encrypted under the list key. A test can stop at
 * listObject, break one part and finish with encryptList.
 */
#include "core/syncing/free_list_fixture.h"

#include "core/utils/aes_encryptor.h"

namespace FreeListFixture {

Json server(const std::string& id, const std::string& ip, int port, const std::string& createDate) {
    // The port is text inside this configuration but a number in the record around it.
    const Json specification = {{"protocol", "vless"},
                                {"address", ip},
                                {"port", std::to_string(port)},
                                {"id", "uuid-" + id}};
    return {{"ip", ip},
            {"port", port},
            {"country", "de"},
            {"config", specification.dump()},
            {"createDate", createDate},
            {"id", id},
            {"owner", "maker"},
            {"remark", "free " + id},
            {"protocol", "vless"}};
}

Json status(const std::string& id, double speed, const std::string& createDate) {
    return {{"speed", speed}, {"status", true}, {"createDate", createDate}, {"id", id}};
}

Json listObject(const std::vector<Json>& servers, const std::vector<Json>& statuses) {
    const AESEncryptor entryCipher(entryKey);
    Json logs = Json::object();
    for (std::size_t i = 0; i < servers.size(); ++i) {
        logs["-entry" + std::to_string(i)] = {{"data", entryCipher.encrypt(servers[i].dump())},
                                              {"unused", 1}};
    }
    Json vpnStatus = Json::object();
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        vpnStatus["-status" + std::to_string(i)] = statuses[i];
    }
    // Both values are JSON dumped into strings, so a reader has to parse twice.
    return {{"logs", logs.dump()}, {"vpnStatus", vpnStatus.dump()}};
}

std::string file(const std::vector<Json>& servers, const std::vector<Json>& statuses) {
    return encryptList(listObject(servers, statuses).dump());
}

std::string encryptList(const std::string& plainText) {
    return AESEncryptor(listKey).encrypt(plainText);
}

}  // namespace FreeListFixture
