/*
 * Decodes lists made by the fixture and checks both the parsed result and the errors for damaged
 * input. The failing cases take a valid list object, spoil one layer of it and encrypt it again,
 * so that decoding gets as far as the spoiled layer before it throws.
 */
#include "core/syncing/free_server_list.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/syncing/free_list_fixture.h"
#include "core/utils/aes_encryptor.h"

namespace F = FreeListFixture;

TEST(FreeServerListTest, OpensBothLayersInTheOrderOfTheFile) {
    // Server b is put before a, so a decoder that sorted by id would fail the checks below.
    const auto list = FreeServerList::decode(
        F::file({F::server("b", "203.0.113.2", 443), F::server("a", "203.0.113.1", 8443)},
                {F::status("a", 12.5)}),
        F::listKey, F::entryKey);
    ASSERT_EQ(list.servers.size(), 2u);
    EXPECT_EQ(list.servers[0].id, "b");
    EXPECT_EQ(list.servers[1].ip, "203.0.113.1");
    EXPECT_EQ(list.servers[1].port, 8443);
    EXPECT_EQ(list.servers[1].protocol, VPNProtocol::vless);
    EXPECT_EQ(list.servers[1].owner, "maker");
    EXPECT_EQ(list.servers[1].lastSyncDate, std::nullopt);
    ASSERT_EQ(list.statuses.size(), 1u);
    EXPECT_EQ(list.statuses[0].id, "a");
    EXPECT_EQ(list.statuses[0].speed, 12.5);
}

TEST(FreeServerListTest, AnyBrokenPartFailsTheWholeList) {
    Json unknownProtocol = F::server("x", "203.0.113.3", 443);
    unknownProtocol["protocol"] = "carrier-pigeon";
    Json noCreateDate = F::server("y", "203.0.113.4", 443);
    noCreateDate.erase("createDate");
    Json withoutLogs = F::listObject({}, {});
    withoutLogs.erase("logs");
    Json withoutStatuses = F::listObject({}, {});
    withoutStatuses.erase("vpnStatus");
    Json logsNotText = F::listObject({}, {});
    logsNotText["logs"] = Json::object();
    // The outer layer opens with the right key, but the entry inside was encrypted under the list
    // key instead of the entry key, so the failure has to come from the second decryption.
    const std::string otherKeyEntry = [] {
        Json object = F::listObject({}, {});
        object["logs"] = Json{{"e", {{"data", AESEncryptor(F::listKey).encrypt("{}")}}}}.dump();
        return F::encryptList(object.dump());
    }();

    struct Case {
        const char* name;
        std::string file;
    };
    // The first four cases break the outer layer: for example, AAAA is valid base64 but gives just
    // 3 bytes, fewer than the 16 of an AES initialisation vector. The others open and parse, then
    // fail on their content.
    const std::vector<Case> cases = {
        {"not base64", "this is no base64!"},
        {"too short for a vector", "AAAA"},
        {"another list key",
         AESEncryptor("AnotherKey0123456789abcdefghijkl").encrypt(F::listObject({}, {}).dump())},
        {"not JSON", F::encryptList("plain words")},
        {"no logs", F::encryptList(withoutLogs.dump())},
        {"no vpnStatus", F::encryptList(withoutStatuses.dump())},
        {"logs not a text", F::encryptList(logsNotText.dump())},
        {"an unknown protocol", F::file({F::server("a", "203.0.113.1", 443), unknownProtocol}, {})},
        {"a server without its create date", F::file({noCreateDate}, {})},
        {"an entry under another key", otherKeyEntry},
        {"a status without its flag", F::file({}, {Json{{"speed", 1}, {"createDate", "x"}}})},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(FreeServerList::decode(c.file, F::listKey, F::entryKey), AppError) << c.name;
    }
}

// A served list of deep nesting, in the list itself or in one server's record, fails typed.
TEST(FreeServerListTest, DeeplyNestedListsAndRecordsFailNamingTheLimit) {
    // 100,000 nested arrays against a limit of 64 levels. The three files place them in the list
    // itself, in the text under logs and in a decrypted record, since each of these is parsed
    // separately and needs the limit.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    Json deepLogs = F::listObject({}, {});
    deepLogs["logs"] = R"({"a":)" + deep + "}";
    const std::string deepRecord = [&] {
        Json object = F::listObject({}, {});
        object["logs"] =
            Json{{"e", {{"data", AESEncryptor(F::entryKey).encrypt(R"({"ip":)" + deep + "}")}}}}
                .dump();
        return F::encryptList(object.dump());
    }();
    for (const std::string& file : {F::encryptList(R"({"logs":)" + deep + "}"),
                                    F::encryptList(deepLogs.dump()), deepRecord}) {
        try {
            (void)FreeServerList::decode(file, F::listKey, F::entryKey);
            // Reached when decoding returns normally, which would otherwise let the test pass
            // without checking anything.
            ADD_FAILURE() << "decoded";
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()), "JSON nesting is deeper than 64 levels");
        }
    }
}
