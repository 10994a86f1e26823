/*
 * Checks the VPN record through its forms: JSON, database columns, changed copies, hash, readable
 * text and the encrypted entries of the free list. Two inputs serve nearly throughout: fullVpn(),
 * with each member set, and minimalJson, with only the required keys, so that lost values and
 * defaults both show. Reading either gives a whole record or throws, and the tests pin which error
 * comes from which step.
 */
#include "core/model/vpn.h"

#include <cstdlib>
#include <ctime>
#include <unordered_set>

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/utils/aes_encryptor.h"

namespace {

// The product is computed in 64 bits: at(1'709'281'800, 123'456) is 1'709'281'800'123'456
// microseconds since the epoch.
DateTime at(std::int64_t seconds, int microseconds = 0) {
    return DateTime::fromMicrosecondsSinceEpoch(seconds * 1'000'000 + microseconds);
}

// Each member differs from its default, isPublic being false for that reason, so one dropped on
// the way shows up as a difference. The texts "secret-id" and "token" are searched for by the test
// of the text form.
Vpn fullVpn() {
    return Vpn{
        .ip = "198.51.100.7",
        .port = 443,
        .country = "de",
        .config = R"({"protocol":"vless","address":"198.51.100.7","port":"443","id":"secret-id"})",
        .createDate = at(1'709'281'800, 123'456),
        .url = "vless://secret-id@198.51.100.7:443?type=ws#Berlin",
        .city = "Berlin",
        .id = "0b8e2c4e-0000-4000-8000-000000000001",
        .owner = "12345",
        .remark = "Berlin",
        .subscription = "sub-1",
        .details = R"({"token":"t"})",
        .protocol = VPNProtocol::vless,
        .updateDate = at(1'709'281'900),
        .deletionDate = at(1'709'282'000),
        .isPublic = false,
        .lastSyncDate = at(1'709'283'000),
    };
}

// The five keys that reading requires. The port is written as 443.0, so reading it also shows a
// real number becoming the integer 443.
const char* const minimalJson =
    R"({"ip":"203.0.113.5","port":443.0,"country":"","config":"{}","createDate":"2024-03-01T08:30:00.000Z"})";

}  // namespace

// Unset members are written as null, apart from the defaults: an empty url, the protocol "none"
// and public as true.
TEST(Vpn, JsonHasEveryKeyInOrderWithNullsAndNoSyncDate) {
    const Vpn vpn = Vpn::fromJson(Json::parse(minimalJson));
    EXPECT_EQ(vpn.toJson().dump(),
              R"({"ip":"203.0.113.5","port":443,"country":"","config":"{}",)"
              R"("createDate":"2024-03-01T08:30:00.000Z","url":"","city":null,"id":null,)"
              R"("owner":null,"remark":null,"subscription":null,"details":null,)"
              R"("protocol":"none","updateDate":null,"deletionDate":null,"public":true})");
    EXPECT_FALSE(fullVpn().toJson().contains("lastSyncDate"));
}

TEST(Vpn, JsonRoundTripKeepsEveryFieldButTheSyncDate) {
    const Vpn vpn = fullVpn();
    // Goes through the dumped text rather than the tree, so number and date formatting are part of
    // the round trip.
    const Vpn read = Vpn::fromJson(Json::parse(vpn.toJson().dump()));
    EXPECT_EQ(read, vpn.copyWith({.lastSyncDate = std::nullopt}));
    EXPECT_EQ(read.createDate, at(1'709'281'800, 123'456));
}

TEST(Vpn, LocalDatesRoundTripThroughUtcJsonInAnotherZone) {
    setenv("TZ", "Asia/Tehran", 1);  // this case runs in its own process
    // Makes the C library read TZ again; without it the local times below could still use the
    // earlier zone.
    tzset();
    // Tehran is 3:30 ahead of UTC on this date, so 12:00 local becomes 08:30Z. The last number of
    // the first list is microseconds.
    const Vpn vpn = fullVpn().copyWith({.createDate = DateTime::local({2024, 3, 1, 12, 0, 0, 7}),
                                        .updateDate = DateTime::local({2024, 3, 1, 12})});
    const Json json = vpn.toJson();
    // Six decimals because there are microseconds to keep; the next date has none and gets three.
    EXPECT_EQ(json["createDate"], "2024-03-01T08:30:00.000007Z");
    EXPECT_EQ(json["updateDate"], "2024-03-01T08:30:00.000Z");
    const Vpn read = Vpn::fromJson(json);
    EXPECT_EQ(read.createDate, vpn.createDate);
    EXPECT_EQ(read.createDate.toLocalString(), "2024-03-01 12:00:00.000007");
    EXPECT_EQ(read.updateDate, vpn.updateDate);
}

// The same expectations run over two inputs, one without the optional keys and one where four of
// them are null, so both spellings of absence must give the same record.
TEST(Vpn, MissingOrNullOptionalKeysTakeTheirDefaults) {
    Json o = Json::parse(minimalJson);
    o["url"] = nullptr;
    o["protocol"] = nullptr;
    o["public"] = nullptr;
    o["city"] = nullptr;
    for (const Json& input : {Json::parse(minimalJson), o}) {
        const Vpn vpn = Vpn::fromJson(input);
        EXPECT_EQ(vpn.url, "");
        EXPECT_EQ(vpn.protocol, VPNProtocol::none);
        EXPECT_TRUE(vpn.isPublic);
        EXPECT_EQ(vpn.port, 443);
        EXPECT_EQ(vpn.city, std::nullopt);
        EXPECT_EQ(vpn.id, std::nullopt);
    }
}

// Each row changes one key of a valid object, so the error can only come from that key. The
// messages give the key and the expected type but not the value found, which could be
// confidential.
TEST(Vpn, ReadingFailsWholeOnAMissingOrMistypedKeyAndNamesOnlyTheKey) {
    struct Case {
        const char* key;
        Json value;  // null: remove the key
        const char* message;
    } cases[] = {
        {"ip", nullptr, "Missing key \"ip\""},
        {"port", "443", "Key \"port\" is not a number"},
        {"port", true, "Key \"port\" is not a number"},
        {"country", 49, "Key \"country\" is not a text"},
        {"config", nullptr, "Missing key \"config\""},
        {"createDate", "tomorrow", "Key \"createDate\" is not a date text"},
        {"createDate", nullptr, "Missing key \"createDate\""},
        {"public", "yes", "Key \"public\" is not true or false"},
        {"remark", 7, "Key \"remark\" is not a text"},
        {"updateDate", 1709281800, "Key \"updateDate\" is not a text"},
    };
    for (const auto& c : cases) {
        Json o = Json::parse(minimalJson);
        // Null in the table marks removal, so a row cannot put a JSON null under its key.
        if (c.value.is_null()) {
            o.erase(c.key);
        } else {
            o[c.key] = c.value;
        }
        // Caught by hand because the exact message is compared, which EXPECT_THROW cannot do.
        try {
            Vpn::fromJson(o);
            ADD_FAILURE() << "no error for " << c.key;
        } catch (const AppError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// An unknown protocol is an error, unlike a missing or null one, which becomes none. This message
// does repeat the text it was given.
TEST(Vpn, AProtocolNamingNoMemberFailsNamingTheText) {
    Json o = Json::parse(minimalJson);
    o["protocol"] = "hysteria";
    try {
        Vpn::fromJson(o);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(
            e.what(),
            "\"hysteria\" is not one of the supported values of VPNProtocol: vmess, trojan, "
            "vless, shadowsocks, socks, wireguard, warp, ssh, skarnelio, none");
    }
    o["protocol"] = "warp";
    EXPECT_EQ(Vpn::fromJson(o).protocol, VPNProtocol::warp);
}

// The names are compared as a list, so the order of the columns is fixed too. The sync date,
// absent from the JSON, is a column here.
TEST(Vpn, ColumnsLeaveOutAnAbsentIdAndUpdateDateOnly) {
    const ColumnMap full = fullVpn().toColumns();
    std::vector<std::string> names;
    for (const auto& entry : full.entries()) {
        names.push_back(entry.column);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ip", "port", "country", "config", "create_date",
                                               "url", "city", "id", "owner", "remark",
                                               "subscription", "details", "protocol", "update_date",
                                               "deletion_date", "public", "last_sync_date"}));
    // Stored in whole seconds, which drops the 123'456 microseconds, while update_date is in
    // milliseconds: 1'709'281'900 s becomes 1'709'281'900'000.
    EXPECT_EQ(*full.find("create_date"), ColumnMap::Value(std::int64_t{1'709'281'800}));
    EXPECT_EQ(*full.find("update_date"), ColumnMap::Value(std::int64_t{1'709'281'900'000}));
    EXPECT_EQ(*full.find("public"), ColumnMap::Value(std::int64_t{0}));
    EXPECT_EQ(*full.find("protocol"), ColumnMap::Value(std::string("vless")));

    const ColumnMap fresh = Vpn::fromJson(Json::parse(minimalJson)).toColumns();
    EXPECT_FALSE(fresh.contains("id"));
    EXPECT_FALSE(fresh.contains("update_date"));
    for (const char* column : {"city", "owner", "remark", "subscription", "details",
                               "deletion_date", "last_sync_date"}) {
        // Has to stop the test when the column is absent, as the next line dereferences what find
        // gives.
        ASSERT_TRUE(fresh.contains(column)) << column;
        EXPECT_EQ(*fresh.find(column), ColumnMap::Value(nullptr)) << column;
    }
    EXPECT_EQ(*fresh.find("public"), ColumnMap::Value(std::int64_t{1}));
}

// A member not named in the argument keeps its value, while one given as nullopt is cleared, so
// the argument has to tell "not given" from "given as empty".
TEST(Vpn, CopyWithTellsKeepFromClear) {
    const Vpn vpn = fullVpn();
    const Vpn kept = vpn.copyWith({.port = 8443});
    EXPECT_EQ(kept.port, 8443);
    // Setting the port back gives a record equal to the first, which proves that the copy changed
    // nothing else.
    EXPECT_EQ(kept.copyWith({.port = 443}), vpn);

    const Vpn cleared = vpn.copyWith({.city = std::nullopt, .updateDate = std::nullopt});
    EXPECT_EQ(cleared.city, std::nullopt);
    EXPECT_EQ(cleared.updateDate, std::nullopt);
    EXPECT_EQ(cleared.remark, "Berlin");

    const Vpn changed = vpn.copyWith(
        {.remark = "Home", .protocol = VPNProtocol::ssh, .isPublic = true, .lastSyncDate = at(5)});
    EXPECT_EQ(changed.remark, "Home");
    EXPECT_EQ(changed.protocol, VPNProtocol::ssh);
    EXPECT_TRUE(changed.isPublic);
    EXPECT_EQ(changed.lastSyncDate, at(5));
    // An empty optional held in a value clears just as the literal nullopt does.
    EXPECT_EQ(vpn.copyWith({.remark = std::optional<std::string>()}).remark, std::nullopt);
}

TEST(Vpn, EqualityAndHashCoverEveryField) {
    const Vpn vpn = fullVpn();
    // Each variant differs from the original in one member; the createDate differs by a single
    // microsecond, so comparison may not round to milliseconds or seconds.
    const Vpn variants[] = {
        vpn.copyWith({.ip = "198.51.100.8"}),
        vpn.copyWith({.city = std::nullopt}),
        vpn.copyWith({.isPublic = true}),
        vpn.copyWith({.protocol = VPNProtocol::vmess}),
        vpn.copyWith({.createDate = at(1'709'281'800, 123'457)}),
        vpn.copyWith({.lastSyncDate = std::nullopt}),
    };
    std::unordered_set<std::size_t> hashes{std::hash<Vpn>()(vpn)};
    for (const Vpn& other : variants) {
        EXPECT_NE(other, vpn);
        hashes.insert(std::hash<Vpn>()(other));
    }
    // Six variants and the original have to give seven different hashes; a member left out of the
    // hash would make its variant fall together with the original.
    EXPECT_EQ(hashes.size(), std::size(variants) + 1);
    EXPECT_EQ(std::hash<Vpn>()(vpn), std::hash<Vpn>()(fullVpn()));
}

TEST(Vpn, SpecificationValuesBecomeTexts) {
    Vpn vpn = fullVpn();
    vpn.config = R"({"port":443,"mtu":1280.5,"private":true,"ps":null,"id":"x","extra":{"a":[1]}})";
    // Texts lose their quotes, while the other values keep their JSON spelling: null becomes the
    // text "null", and a nested object its compact JSON.
    EXPECT_EQ(vpn.vpnSpecification(), (SpecificationMap{{"port", "443"},
                                                        {"mtu", "1280.5"},
                                                        {"private", "true"},
                                                        {"ps", "null"},
                                                        {"id", "x"},
                                                        {"extra", R"({"a":[1]})"}}));
    // Valid JSON that is not an object is a TypeError; text that does not parse, as below, is a
    // FormatError.
    vpn.config = "[]";
    EXPECT_THROW(vpn.vpnSpecification(), TypeError);
    vpn.config = "{";
    EXPECT_THROW(vpn.vpnSpecification(), FormatError);
}

TEST(Vpn, TextFormHidesTheSpecificationTheLinkAndTheDetails) {
    const std::string text = fullVpn().toString();
    // With a start position of 0, rfind can only match at the beginning, so this tests a prefix.
    EXPECT_EQ(text.rfind("Vpn(ip: 198.51.100.7, port: 443, country: de, config: <hidden", 0), 0u);
    EXPECT_NE(text.find("protocol: VPNProtocol.vless"), std::string::npos);
    // This text is in both the config and the url, so finding it nowhere shows that both are
    // hidden; "token" stands only in the details.
    EXPECT_EQ(text.find("secret-id"), std::string::npos);
    EXPECT_EQ(text.find("token"), std::string::npos);
}

// Opening an entry takes the text under "data", decrypts it and reads the result as JSON. The
// failures below follow those steps: no data, data that is not text, text that cannot be opened,
// and JSON that is not an object.
TEST(Vpn, FreeListEntriesOpenWithTheEntryKeyAndFailWithTheFailingStep) {
    // 32 characters, as is the other key below, so the wrong-key case turns on the key's content,
    // not its length.
    const AESEncryptor cipher("EntryKeyForTests0123456789abcdef");
    const Json entry = {{"data", cipher.encrypt(minimalJson)}, {"other", 1}};
    const Vpn vpn = Vpn::fromFirebaseObject(entry, cipher);
    EXPECT_EQ(vpn.ip, "203.0.113.5");
    EXPECT_EQ(vpn.lastSyncDate, std::nullopt);

    EXPECT_THROW(Vpn::fromFirebaseObject(Json::object(), cipher), FormatError);
    EXPECT_THROW(Vpn::fromFirebaseObject(Json{{"data", 5}}, cipher), TypeError);
    EXPECT_THROW(Vpn::fromFirebaseObject(Json{{"data", "%%%%"}}, cipher), FormatError);
    EXPECT_THROW(Vpn::fromFirebaseObject(Json{{"data", cipher.encrypt("[1]")}}, cipher), TypeError);
    // A wrong key cannot be told from the cipher text; the JSON step fails.
    EXPECT_THROW(Vpn::fromFirebaseObject(entry, AESEncryptor("AnotherKeyForTests0123456789abcd")),
                 FormatError);
}
