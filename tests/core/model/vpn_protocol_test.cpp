/*
 * Checks the link prefixes of the VPN protocols and what rests on them: the joined pattern, the
 * search for a link in a text and the drop-down's options. The member none has the bare word
 * "none" as its prefix, so it is kept out of the pattern.
 */
#include "core/model/vpn_protocol.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"

TEST(VPNProtocol, WireNamesPrefixesAndTextForms) {
    EXPECT_EQ(enumText(VPNProtocol::shadowsocks), "VPNProtocol.shadowsocks");
    EXPECT_EQ(requireEnumFromName<VPNProtocol>("skarnelio"), VPNProtocol::skarnelio);
    EXPECT_EQ(VPNProtocols::prefix(VPNProtocol::shadowsocks), "ss://");
    // The same prefix as wireguard, so a link's prefix alone cannot tell the two apart.
    EXPECT_EQ(VPNProtocols::prefix(VPNProtocol::warp), "wireguard://");
    EXPECT_EQ(VPNProtocols::prefix(VPNProtocol::skarnelio), "skarnelio://");
    EXPECT_EQ(VPNProtocols::prefix(VPNProtocol::none), "none");
    EXPECT_THROW(requireEnumFromName<VPNProtocol>("VLESS"), ArgumentError);
    EXPECT_THROW(requireEnumFromName<VPNProtocol>(""), ArgumentError);
}

TEST(VPNProtocol, RegexJoinsThePrefixesOfEveryMemberButNone) {
    EXPECT_EQ(VPNProtocols::regex(),
              "vmess://|trojan://|vless://|ss://|socks://|wireguard://|wireguard://|ssh://|"
              "skarnelio://");
}

// True means that no prefix was found. The search is case-sensitive and does not check the rest of
// the link.
TEST(VPNProtocol, IsNotValidUrlLooksForAPrefixAnywhere) {
    struct Case {
        const char* text;
        bool notValid;
    } cases[] = {
        {"", true},
        {"none", true},
        {"just some words", true},
        {"VLESS://host", true},
        {"vless:/host", true},
        {"see vless://a@h:1?x=y", false},
        {"line one\nss://YWVzOnB3@h:1", false},
        {"skarnelio://abcd", false},
        {"wireguard://k@h:1?a=b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VPNProtocols::isNotValidUrl(c.text), c.notValid) << c.text;
    }
}

TEST(VPNProtocol, DropDownOffersEveryMemberButTheOwnLinkProtocol) {
    const auto options = VPNProtocols::dropDownOptions();
    // Stops the test here on a shorter list, since the indexes 7 and 8 below would be out of
    // range.
    ASSERT_EQ(options.size(), 9u);
    EXPECT_EQ(options[7], VPNProtocol::ssh);
    EXPECT_EQ(options[8], VPNProtocol::none);
    EXPECT_EQ(std::find(options.begin(), options.end(), VPNProtocol::skarnelio), options.end());
}
