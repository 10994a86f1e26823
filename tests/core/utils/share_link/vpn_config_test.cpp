/*
 * Checks how a VpnConfig is built from stored JSON or from a share link and how its entries read
 * back. fromJson chooses the protocol, and vpnSpecificationString() writes the entries as JSON
 * that fromJson accepts again, so both directions have to agree. Bad input has to end in a typed
 * error, also at extreme nesting.
 */
#include "core/utils/share_link/vpn_config.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"

TEST(VpnConfig, FromJsonChoosesTheFactoryByProtocolAndKeepsEveryEntry) {
    struct Case {
        const char* json;
        VPNProtocol protocol;
        // Values are held as text: the number 2408 reads as "2408" and 8388.5 keeps its fraction.
        // A specification without a port gives an empty string, not an error.
        const char* port;
    } cases[] = {
        {R"({"protocol":"warp","address":"192.0.2.1","port":2408,"mtu":"1280","private":"false"})",
         VPNProtocol::warp, "2408"},
        {R"({"address":"192.0.2.1","port":"1080"})", VPNProtocol::socks, "1080"},
        {R"({"protocol":"skarnelio","port":"1"})", VPNProtocol::socks, "1"},
        {R"({"protocol":"shadowsocks","address":"h","port":8388.5})", VPNProtocol::shadowsocks,
         "8388.5"},
        {R"({"protocol":"vless","address":"h"})", VPNProtocol::vless, ""},
    };
    for (const auto& c : cases) {
        const VpnConfig config = VpnConfig::fromJson(c.json);
        EXPECT_EQ(config.protocol(), c.protocol) << c.json;
        EXPECT_EQ(config.port(), c.port) << c.json;
    }
    const VpnConfig warp = VpnConfig::fromJson(cases[0].json);
    // The number 2408 is written back as the string "2408", and the keys stay in the order of the
    // input.
    EXPECT_EQ(
        warp.vpnSpecificationString(),
        R"({"protocol":"warp","address":"192.0.2.1","port":"2408","mtu":"1280","private":"false"})");
    EXPECT_EQ(warp.address(), "192.0.2.1");

    // Text that is not JSON and JSON whose root is not an object fail with different types, so a
    // caller can tell them apart.
    EXPECT_THROW(VpnConfig::fromJson("vless://x"), FormatError);
    EXPECT_THROW(VpnConfig::fromJson("[]"), TypeError);
}

TEST(VpnConfig, ParsedSpecificationsReadBackUnchanged) {
    const VpnConfig parsed = VpnConfig::parse(
        "vless://0b8e2c4e-8f1a-4b2c-9d3e-5f6a7b8c9d0e@192.0.2.5:443?type=ws&path=%2F#Home");
    const VpnConfig read = VpnConfig::fromJson(parsed.vpnSpecificationString());
    EXPECT_EQ(read.vpnSpecification(), parsed.vpnSpecification());
    EXPECT_EQ(read.protocol(), VPNProtocol::vless);
}

TEST(VpnConfig, RemarkIsThePsEntryCutTo80Utf16Units) {
    const std::string hundred(100, 'r');
    EXPECT_EQ(VpnConfig::socks({{"ps", hundred}}).remark(), hundred.substr(0, 80));
    EXPECT_EQ(VpnConfig::socks({{"ps", "short"}}).remark(), "short");
    // Without a "ps" entry there is no remark at all, which differs from an empty one.
    EXPECT_EQ(VpnConfig::socks({{"address", "h"}}).remark(), std::nullopt);
    // An emoji is two units: one that would be split at the edge is left out whole.
    const std::string seventyNine(79, 'a');
    // 79 letters and the emoji make 81 units, so the emoji goes, and the "z" behind it must not
    // move up into the free place.
    EXPECT_EQ(VpnConfig::socks({{"ps", seventyNine + "\xf0\x9f\x9a\x80z"}}).remark(), seventyNine);
    // 78 + 2 is exactly 80, so the emoji stays and only the "z" is cut.
    EXPECT_EQ(VpnConfig::socks({{"ps", std::string(78, 'a') + "\xf0\x9f\x9a\x80z"}}).remark(),
              std::string(78, 'a') + "\xf0\x9f\x9a\x80");
    // Persian letters are one unit each but two bytes.
    std::string persian;
    for (int i = 0; i < 90; ++i) {
        persian += "\xd8\xa8";
    }
    // 80 letters of two bytes are 160 bytes; a cut that counted bytes would keep only 40 letters.
    EXPECT_EQ(VpnConfig::socks({{"ps", persian}}).remark(), persian.substr(0, 160));
}

TEST(VpnConfig, StoredSpecificationsOfAnyShapeReadOrFailTyped) {
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    // This text is balanced, valid JSON, so its depth is the only reason to refuse it. The next
    // one is malformed as well, since an object cannot begin with another brace.
    EXPECT_THROW(VpnConfig::fromJson(R"({"a":)" + deep + R"(,"b":1})"), FormatError);
    EXPECT_THROW(VpnConfig::fromJson(R"({"a":)" + std::string(100'000, '{') + "}"), FormatError);

    // A nested value within the limits is kept as its compact text.
    const VpnConfig nested =
        VpnConfig::fromJson(R"({"extra":{"x":[1,{"y":"\u00e9"}]},"protocol":"vless"})");
    // The raw string hands the escape to the JSON reader undecoded, so finding the letter itself
    // here shows that nested values are parsed and written anew.
    EXPECT_EQ(nested.vpnSpecification().value("extra"), R"({"x":[1,{"y":"é"}]})");

    // As many keys as an object may have read and write back in linear time, in their order.
    std::string many = R"({"protocol":"vless")";
    // Starts at 1 because "protocol" is already the first key: 1 + 99,999 makes 100,000.
    for (int i = 1; i < 100'000; ++i) {
        many += ",\"k" + std::to_string(i) + "\":\"v\"";
    }
    many += "}";
    const VpnConfig wide = VpnConfig::fromJson(many);
    EXPECT_EQ(wide.vpnSpecification().size(), 100'000u);
    EXPECT_EQ(wide.vpnSpecificationString(), many);
}
