/*
 * Undoes two layers of encryption: the list key opens the whole file, whose two members are JSON
 * texts and so are parsed a second time, and the entry key opens each server inside them.
 */
#include "core/syncing/free_server_list.h"

#include "core/utils/aes_encryptor.h"

FreeServerList FreeServerList::decode(std::string_view file, std::string_view listKey,
                                      std::string_view entryKey) {
    const Json root = StrictJson::parseObject(AESEncryptor(listKey).decrypt(file));
    const Json servers = StrictJson::parseObject(StrictJson::requireString(root, "logs"));
    const Json statuses = StrictJson::parseObject(StrictJson::requireString(root, "vpnStatus"));

    const AESEncryptor entryCipher(entryKey);
    FreeServerList list;
    list.servers.reserve(servers.size());
    // Only the members' values are read, here and for the statuses; their names are dropped.
    for (const auto& entry : servers.items()) {
        list.servers.push_back(Vpn::fromFirebaseObject(entry.value(), entryCipher));
    }
    list.statuses.reserve(statuses.size());
    for (const auto& entry : statuses.items()) {
        list.statuses.push_back(VpnStatus::fromJson(entry.value()));
    }
    return list;
}
