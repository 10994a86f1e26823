/*
 * Pins down the value types behind the server forms: the wire texts of their enums, the blank
 * state for a protocol, and the copy, equality, hash and text operations of the state variant. The
 * enum test walks whole enums through wireValues, which collects the texts in declaration order
 * and checks the way back from text to member in the same pass. The state tests name the fields
 * they need and leave the others at their defaults, so a changed default can fail them too. They
 * share no data and can run in any order.
 */
#include "feature/server_forms/vpn_server_form_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Every member's wire value in declaration order, and back to the member.
template <class E>
std::vector<std::string> wireValues() {
    std::vector<std::string> values;
    for (E member : enumMembers<E>()) {
        values.emplace_back(wireValue(member));
        // The way back is checked for each member, so two members with the same wire value fail
        // here: one text can lead back to just one of them.
        EXPECT_EQ(memberWithWireValue<E>(wireValue(member)), member) << enumText(member);
    }
    return values;
}

using Texts = std::vector<std::string>;

// Whole lists are compared, so adding, removing, renaming or reordering a member fails this test
// until the list here is changed as well.
TEST(TransportChoices, EveryMemberHasItsWireValueAndIsFoundByIt) {
    EXPECT_EQ(wireValues<NetworkType>(),
              (Texts{"tcp", "kcp", "ws", "http", "quic", "grpc", "xhttp", "httpupgrade"}));
    EXPECT_EQ(wireValues<TLSType>(), (Texts{"tls", "reality", ""}));
    EXPECT_EQ(wireValues<Fingerprint>(), (Texts{"", "chrome", "firefox", "safari", "ios", "android",
                                                "edge", "360", "qq", "random", "randomized"}));
    EXPECT_EQ(wireValues<Alpn>(), (Texts{"", "h2", "http/1.1", "h2,http/1.1"}));
    EXPECT_EQ(wireValues<VmessSecurity>(),
              (Texts{"chacha20-poly1305", "aes-128-gcm", "auto", "none", "zero"}));
    EXPECT_EQ(wireValues<ShadowSocksSecurity>(),
              (Texts{"aes-256-gcm", "aes-128-gcm", "chacha20-poly1305", "chacha20-ietf-poly1305",
                     "xchacha20-poly1305", "xchacha20-ietf-poly1305", "none", "plain",
                     "2022-blake3-aes-128-gcm", "2022-blake3-aes-256-gcm",
                     "2022-blake3-chacha20-poly1305"}));
    EXPECT_EQ(wireValues<VlessFlow>(), (Texts{"xtls-rprx-vision", "xtls-rprx-origin", ""}));
    EXPECT_EQ(wireValues<TCPHeadType>(), (Texts{"none", "http"}));
    EXPECT_EQ(wireValues<KCPQUICHeadType>(),
              (Texts{"none", "srtp", "utp", "wechat-video", "dtls", "wireguard"}));
    EXPECT_EQ(wireValues<GRPCHeadType>(), (Texts{"gun", "multi"}));
    EXPECT_EQ(wireValues<XhttpMode>(), (Texts{"auto", "packet-up", "stream-up", "stream-one", ""}));

    // The text form names the member, not the wire value.
    EXPECT_EQ(enumText(NetworkType::h2), "NetworkType.h2");
    // A C++ name cannot start with a digit, so the member is f360 while its wire value stays
    // "360". The text form keeps the letter.
    EXPECT_EQ(enumText(Fingerprint::f360), "Fingerprint.f360");
    // auto is a keyword, hence the underscore in the member's name. The text form drops it.
    EXPECT_EQ(enumText(VmessSecurity::auto_), "VmessSecurity.auto");
    // "h2" is the core configuration's name of the transport, not a wire value of the form.
    EXPECT_EQ(memberWithWireValue<NetworkType>("h2"), std::nullopt);
}

TEST(VpnServerFormState, BlankVariantsHoldTheirBlankValues) {
    const auto vmess = std::get<VmessFormState>(ServerForm::blank(VPNProtocol::vmess));
    EXPECT_EQ(vmess.security, VmessSecurity::none);
    EXPECT_EQ(vmess.network, NetworkType::tcp);
    // Having no TLS choice is an absent optional here, not one of the TLSType members.
    EXPECT_EQ(vmess.tls, std::nullopt);
    EXPECT_EQ(std::get<VlessFormState>(ServerForm::blank(VPNProtocol::vless)).encryption, "none");
    EXPECT_EQ(std::get<ShadowsocksFormState>(ServerForm::blank(VPNProtocol::shadowsocks)).security,
              ShadowSocksSecurity::none);
    // The MTU is kept as form text, not as a number, and the two forms start from different
    // values.
    EXPECT_EQ(std::get<WireguardFormState>(ServerForm::blank(VPNProtocol::wireguard)).mtu, "1420");
    EXPECT_EQ(std::get<WarpFormState>(ServerForm::blank(VPNProtocol::warp)).mtu, "1280");
    EXPECT_TRUE(std::holds_alternative<Socks5FormState>(ServerForm::blank(VPNProtocol::socks)));
    // This protocol has no form variant of its own and falls back to NoneFormState, which reports
    // VPNProtocol.none in its text form.
    EXPECT_TRUE(std::holds_alternative<NoneFormState>(ServerForm::blank(VPNProtocol::skarnelio)));
    // The round trip from protocol to blank state and back must hold for each protocol on offer. A
    // protocol that falls back to NoneFormState would come back as none and fail, so the drop-down
    // list can hold only protocols with a matching variant.
    for (VPNProtocol protocol : VPNProtocols::dropDownOptions()) {
        const VpnServerFormState blank = ServerForm::blank(protocol);
        EXPECT_EQ(ServerForm::vpnProtocol(blank), protocol);
        EXPECT_FALSE(ServerForm::isPublic(blank));
        EXPECT_EQ(ServerForm::uuid(blank), std::nullopt);
    }
}

TEST(VpnServerFormState, CopyWithReplacesTheNamedFieldsOnly) {
    const VlessFormState stored{
        .address = "a.example", .id = "user", .sni = "sni.example", .uuid = "row-1"};
    // The change set has to tell a field that is not named from one named as nullopt: sni is
    // cleared, while address and uuid keep their values.
    const VlessFormState copy = stored.copyWith({.port = "443", .sni = std::nullopt});
    EXPECT_EQ(copy.address, "a.example");
    EXPECT_EQ(copy.port, "443");
    EXPECT_EQ(copy.sni, std::nullopt);
    EXPECT_EQ(copy.uuid, "row-1");
    EXPECT_EQ(copy.copyWith({}), copy);

    const WarpFormState warp{.publicKey = "peer", .uuid = "w"};
    const WarpFormState shared = warp.copyWith({.isPublic = true});
    EXPECT_TRUE(shared.isPublic);
    // Switching the flag on and off again gives a state equal to the first one, which shows that
    // no other field changed on the way.
    EXPECT_EQ(shared.copyWith({.isPublic = false}), warp);
    EXPECT_TRUE(NoneFormState{}.copyWith({.isPublic = true}).isPublic);
}

TEST(VpnServerFormState, EqualStatesHaveEqualHashesAndVariantsDiffer) {
    const std::hash<VpnServerFormState> hash;
    const VpnServerFormState first =
        WireguardFormState{.reserved = std::vector<std::string>{"1", "2"}};
    const VpnServerFormState second =
        WireguardFormState{.reserved = std::vector<std::string>{"1", "2"}};
    EXPECT_EQ(first, second);
    EXPECT_EQ(hash(first), hash(second));

    // The entries differ in as little as the variant type, one list field or one flag: a blank
    // WireGuard form against a blank WARP form, or allowInsecure set to false against its default.
    const std::vector<VpnServerFormState> distinct = {
        NoneFormState{},
        SshFormState{},
        Socks5FormState{},
        WireguardFormState{.reserved = std::vector<std::string>{"1", "3"}},
        WireguardFormState{},
        WarpFormState{},
        VmessFormState{.allowInsecure = false},
        VmessFormState{},
    };
    std::unordered_set<std::size_t> hashes;
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        hashes.insert(hash(distinct[i]));
        // Comparing with earlier entries only takes each pair once, 28 comparisons for eight
        // states.
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(distinct[i], distinct[j]) << toString(distinct[i]);
        }
    }
    // Unequal states may share a hash in general. These eight must not, which would fail if the
    // hash left out the variant type or one of the fields varied above.
    EXPECT_EQ(hashes.size(), distinct.size());
}

TEST(VpnServerFormState, TextFormListsEveryFieldInOrderAndHidesCredentials) {
    EXPECT_EQ(
        toString(NoneFormState{}),
        "VpnServerFormState.none(vpnProtocol: VPNProtocol.none, isPublic: false, uuid: null)");
    EXPECT_EQ(toString(VpnServerFormState(SshFormState{.address = "h.example",
                                                       .port = "22",
                                                       .username = "root",
                                                       .password = "hunter2",
                                                       .uuid = "row-9"})),
              "VpnServerFormState.ssh(vpnProtocol: VPNProtocol.ssh, address: h.example, port: 22, "
              "username: root, password: ***, remark: null, isPublic: false, uuid: row-9)");

    const std::string wireguard =
        toString(WireguardFormState{.publicKey = "peer-public",
                                    .secretKey = "my-private",
                                    .presharedKey = "psk-secret",
                                    .reserved = std::vector<std::string>{"1", "2", "3"}});
    // Searching for the three fields as one run checks their order together with the masking: the
    // public key stays readable, the secret and the preshared key do not.
    EXPECT_NE(wireguard.find("publicKey: peer-public, secretKey: ***, presharedKey: ***"),
              std::string::npos)
        << wireguard;
    EXPECT_NE(wireguard.find("reserved: [1, 2, 3], localAddress: null, mtu: 1420"),
              std::string::npos);
    // The id of a VLESS form works as its credential, so it must not appear anywhere in the text,
    // whatever the field is called.
    const std::string vless = toString(VlessFormState{.id = "user-uuid", .tls = TLSType::reality});
    EXPECT_EQ(vless.find("user-uuid"), std::string::npos) << vless;
    EXPECT_NE(vless.find("tls: TLSType.reality"), std::string::npos);
    // An empty secret shows as empty, an absent one as null.
    EXPECT_NE(toString(Socks5FormState{}).find("password: null"), std::string::npos);
    // The comma and the next field name belong to the searched text, because "password: " alone
    // would also match a masked value.
    EXPECT_NE(toString(TrojanFormState{}).find("password: , network"), std::string::npos);
}

}  // namespace
