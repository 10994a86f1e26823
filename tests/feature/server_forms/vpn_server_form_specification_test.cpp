/*
 * Checks the two conversions between a server form and the key map stored as its config.
 * toSpecification is compared as exact JSON text, which fixes key names, key order and which
 * absent fields are still written. fromSpecification is given incomplete and unknown values to fix
 * the defaults, and a last test runs both in turn. The directions are not mirror images: some
 * absent fields are saved as a concrete value, the head type is stored in another spelling, and
 * WARP can be loaded but not saved. A change to one direction therefore has to be weighed against
 * all three tests.
 */
#include "feature/server_forms/vpn_server_form_specification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ServerFormSpecification::fromSpecification;
using ServerFormSpecification::toSpecification;
using Texts = std::vector<std::string>;

// Turns the saved map into text so that one comparison covers keys, values and order. A form that
// has no map gives "nothing", which cannot be mistaken for a JSON object.
std::string saved(const VpnServerFormState& state) {
    const std::optional<SpecificationMap> map = toSpecification(state);
    return map ? map->toJsonText() : "nothing";
}

// Every field of the transport set, as a full VMess, VLESS or Trojan form has them.
template <class Variant>
Variant withTransport(Variant state) {
    // The argument is a copy, so each case can pass a temporary and get the filled form back. Any
    // variant with these members fits; one without them, such as SSH, would not compile.
    state.network = NetworkType::kcp;
    state.remark = "R";
    // This is the form's spelling. It is saved as "wechat-video", and the loader does not turn it
    // back.
    state.headType = "wechatVideo";
    state.requestHost = "host.example";
    state.path = "/p";
    state.tls = TLSType::reality;
    state.sni = "sni.example";
    state.fingerprint = Fingerprint::f360;
    state.alpn = Alpn::both;
    state.allowInsecure = true;
    state.publicKey = "pbk";
    state.shortId = "sid";
    state.spiderX = "/x";
    return state;
}

// The maps follow no common key order: VMess writes "ps" after "path", VLESS writes it right after
// "id", and SOCKS puts "protocol" before the credentials. Reordering the writes of one variant
// changes its stored text and fails here.
TEST(VpnServerFormSpecification, SavedMapsHaveTheKeysOfEachVariantInTheirOrder) {
    struct Case {
        const char* name;
        VpnServerFormState state;
        // The exact text expected from saved(), or "nothing" for a form that is not stored.
        const char* json;
    };
    // An absent option and a none member differ: a blank VMess form leaves "settingsSecurity" out,
    // while TLSType::none writes it as an empty text. Some absent values are written all the same.
    // Shadowsocks, SOCKS, SSH and WireGuard save a "ps" even when it is empty, and WireGuard
    // without an mtu or reserved bytes saves "1420" and "0,0,0". An empty preshared key and absent
    // SOCKS credentials leave no key. NetworkType::h2 is stored as "http", and "private" is the
    // inverse of isPublic.
    const Case cases[] = {
        {"full vmess",
         withTransport(VmessFormState{.address = "v.example",
                                      .port = "443",
                                      .id = "uid",
                                      .security = VmessSecurity::aes128,
                                      .alterId = "0"}),
         R"({"address":"v.example","port":"443","alterId":"0","host":"host.example","id":"uid",)"
         R"("network":"kcp","path":"/p","ps":"R","usersSecurity":"aes-128-gcm",)"
         R"("settingsSecurity":"reality","type":"wechat-video","serverName":"sni.example",)"
         R"("alpn":"h2,http/1.1","fingerprint":"360","allowInsecure":"true","publicKey":"pbk",)"
         R"("shortId":"sid","spiderX":"/x","protocol":"vmess","private":"true"})"},
        {"blank vmess", VmessFormState{},
         R"({"address":"","port":"","id":"","network":"tcp","usersSecurity":"none",)"
         R"("protocol":"vmess","private":"true"})"},
        {"full vless",
         withTransport(VlessFormState{.address = "l.example",
                                      .port = "8443",
                                      .id = "uid",
                                      .flow = VlessFlow::xtlsVision,
                                      .isPublic = true}),
         R"({"encryption":"none","address":"l.example","port":"8443","id":"uid","ps":"R",)"
         R"("host":"host.example","network":"kcp","path":"/p","settingsSecurity":"reality",)"
         R"("type":"wechat-video","flow":"xtls-rprx-vision","serverName":"sni.example",)"
         R"("alpn":"h2,http/1.1","fingerprint":"360","allowInsecure":"true","publicKey":"pbk",)"
         R"("shortId":"sid","spiderX":"/x","protocol":"vless","private":"false"})"},
        {"vless with the none members",
         VlessFormState{.network = NetworkType::h2,
                        .flow = VlessFlow::none,
                        .tls = TLSType::none,
                        .fingerprint = Fingerprint::none,
                        .alpn = Alpn::none},
         R"({"encryption":"none","address":"","port":"","id":"","network":"http",)"
         R"("settingsSecurity":"","flow":"","alpn":"","fingerprint":"","protocol":"vless",)"
         R"("private":"true"})"},
        {"full trojan",
         withTransport(TrojanFormState{.address = "t.example", .port = "443", .password = "pw"}),
         R"({"address":"t.example","port":"443","password":"pw","host":"host.example",)"
         R"("network":"kcp","path":"/p","ps":"R","settingsSecurity":"reality",)"
         R"("type":"wechat-video","serverName":"sni.example","alpn":"h2,http/1.1",)"
         R"("fingerprint":"360","allowInsecure":"true","publicKey":"pbk","shortId":"sid",)"
         R"("spiderX":"/x","protocol":"trojan","private":"true"})"},
        {"shadowsocks without remark",
         ShadowsocksFormState{.address = "s.example",
                              .port = "8388",
                              .password = "pw",
                              .security = ShadowSocksSecurity::blake3aes256},
         R"({"address":"s.example","port":"8388","method":"2022-blake3-aes-256-gcm",)"
         R"("password":"pw","ps":"","protocol":"shadowsocks","private":"true"})"},
        {"socks with credentials",
         Socks5FormState{.address = "k.example",
                         .port = "1080",
                         .remark = "K",
                         .username = "u",
                         .password = "p"},
         R"({"address":"k.example","port":"1080","ps":"K","protocol":"socks","user":"u",)"
         R"("password":"p","private":"true"})"},
        {"socks without credentials", Socks5FormState{.address = "k.example", .port = "1080"},
         R"({"address":"k.example","port":"1080","ps":"","protocol":"socks","private":"true"})"},
        {"ssh",
         SshFormState{.address = "h.example",
                      .port = "22",
                      .username = "root",
                      .password = "pw",
                      .remark = "H"},
         R"({"address":"h.example","port":"22","user":"root","password":"pw","ps":"H",)"
         R"("protocol":"ssh","private":"true"})"},
        {"full wireguard",
         WireguardFormState{.address = "w.example",
                            .port = "51820",
                            .publicKey = "server",
                            .secretKey = "client",
                            .presharedKey = "psk",
                            .remark = "W",
                            .reserved = Texts{"1", "2", "3"},
                            .localAddress = "10.0.0.2/32",
                            .mtu = "1380"},
         R"({"address":"w.example","port":"51820","secretKey":"client","publicKey":"server",)"
         R"("presharedKey":"psk","reserved":"1,2,3","localAddress":"10.0.0.2/32","mtu":"1380",)"
         R"("ps":"W","protocol":"wireguard","private":"true"})"},
        {"wireguard with nothing optional",
         WireguardFormState{.presharedKey = "", .mtu = std::nullopt},
         R"({"address":"","port":"","secretKey":"","publicKey":"","reserved":"0,0,0",)"
         R"("localAddress":"","mtu":"1420","ps":"","protocol":"wireguard","private":"true"})"},
        {"warp", WarpFormState{.publicKey = "peer"}, "nothing"},
        {"none", NoneFormState{}, "nothing"},
    };
    for (const Case& c : cases) {
        // The case name is printed because a mismatch in the text alone would not say which form
        // it came from.
        EXPECT_EQ(saved(c.state), c.json) << c.name;
    }
}

// Loading does not fail on odd input: a missing or unknown value falls back to a default or stays
// absent, depending on the field and the protocol. The protocol is passed in, so these maps need
// no "protocol" key.
TEST(VpnServerFormSpecification, LoadingTakesDefaultsForMissingOrUnknownValues) {
    struct Case {
        const char* name;
        // Chooses which form is built, whatever the map says.
        VPNProtocol protocol;
        SpecificationMap map;
        VpnServerFormState expected;
    };
    // Only the exact text "true" makes a server private; a missing key or "TRUE" loads as public,
    // which is why cases about other fields carry it. For allowInsecure, "1" is true, an empty
    // text is absent and "yes" is false. Security "none" or an empty text gives TLSType::none, but
    // the unknown "xtls" gives no value at all. The network "h2" is not recognised, since that
    // member is stored as "http", so the default network remains. A reserved list of two entries
    // stays two long, and a missing mtu stays absent although saving would write "1420".
    const Case cases[] = {
        {"an empty vmess map is a public server with security auto",
         VPNProtocol::vmess,
         {},
         VmessFormState{.security = VmessSecurity::auto_, .isPublic = true, .uuid = "row"}},
        {"unknown security and the core's name of h2",
         VPNProtocol::vmess,
         {{"usersSecurity", "aes-256-cfb"}, {"network", "h2"}, {"private", "true"}},
         VmessFormState{.security = VmessSecurity::auto_, .uuid = "row"}},
        {"vless: missing encryption, unknown flow, other texts than true are public",
         VPNProtocol::vless,
         {{"flow", "xtls-rprx-unknown"}, {"private", "TRUE"}, {"type", "wechat-video"}},
         VlessFormState{.headType = "wechat-video", .isPublic = true, .uuid = "row"}},
        {"vless: an empty flow and security are the none members",
         VPNProtocol::vless,
         {{"flow", ""}, {"settingsSecurity", ""}, {"encryption", "zero"}, {"private", "true"}},
         VlessFormState{
             .encryption = "zero", .flow = VlessFlow::none, .tls = TLSType::none, .uuid = "row"}},
        {"vless: allowInsecure as links write it, 1",
         VPNProtocol::vless,
         {{"allowInsecure", "1"}, {"settingsSecurity", "tls"}, {"private", "true"}},
         VlessFormState{.tls = TLSType::tls, .allowInsecure = true, .uuid = "row"}},
        {"vless: an empty allowInsecure says nothing",
         VPNProtocol::vless,
         {{"allowInsecure", ""}, {"private", "true"}},
         VlessFormState{.allowInsecure = std::nullopt, .uuid = "row"}},
        {"trojan: tls by name, unknown options absent, allowInsecure only for true or 1",
         VPNProtocol::trojan,
         {{"settingsSecurity", "none"},
          {"fingerprint", "netscape"},
          {"alpn", "h3"},
          {"allowInsecure", "yes"},
          {"network", "grpc"},
          {"private", "true"}},
         TrojanFormState{.network = NetworkType::grpc,
                         .tls = TLSType::none,
                         .allowInsecure = false,
                         .uuid = "row"}},
        {"trojan: an unknown security is absent",
         VPNProtocol::trojan,
         {{"settingsSecurity", "xtls"}, {"private", "true"}},
         TrojanFormState{.uuid = "row"}},
        {"shadowsocks: an unknown method is none",
         VPNProtocol::shadowsocks,
         {{"method", "rc4-md5"}, {"password", "pw"}, {"private", "true"}},
         ShadowsocksFormState{.password = "pw", .uuid = "row"}},
        {"socks: credentials stay absent",
         VPNProtocol::socks,
         {{"private", "true"}},
         Socks5FormState{.uuid = "row"}},
        {"ssh: credentials are empty",
         VPNProtocol::ssh,
         {{"user", "root"}, {"private", "true"}},
         SshFormState{.username = "root", .uuid = "row"}},
        {"wireguard: a short reserved list and no mtu",
         VPNProtocol::wireguard,
         {{"reserved", "1,2"}, {"presharedKey", "psk"}, {"private", "true"}},
         WireguardFormState{.presharedKey = "psk",
                            .reserved = Texts{"1", "2"},
                            .mtu = std::nullopt,
                            .uuid = "row"}},
        {"warp reads the registration's keys",
         VPNProtocol::warp,
         {{"address", "162.159.192.1"},
          {"port", "2408"},
          {"secretKey", "client"},
          {"publicKey", "peer"},
          {"reserved", "1,2,3"},
          {"localAddress", "172.16.0.2/32"},
          {"mtu", "1280"},
          {"ps", "WARP skarnelio"},
          {"protocol", "warp"},
          {"private", "false"}},
         WarpFormState{.address = "162.159.192.1",
                       .port = "2408",
                       .publicKey = "peer",
                       .secretKey = "client",
                       .remark = "WARP skarnelio",
                       .reserved = Texts{"1", "2", "3"},
                       .localAddress = "172.16.0.2/32",
                       .mtu = "1280",
                       .isPublic = true,
                       .uuid = "row"}},
        {"skarnelio is no form", VPNProtocol::skarnelio, {{"private", "true"}}, NoneFormState{}},
    };
    for (const Case& c : cases) {
        // The third argument is not looked up in the map; it becomes the uuid of the form, except
        // for the none form, which drops it. The second call, in the message, runs only when the
        // comparison fails.
        EXPECT_EQ(fromSpecification(c.protocol, c.map, "row"), c.expected)
            << c.name << "\n  got " << toString(fromSpecification(c.protocol, c.map, "row"));
    }
}

// The uuid is not part of the saved map, so each form carries "row" and the same text is handed to
// the loader.
TEST(VpnServerFormSpecification, ASavedFormLoadsBackAsItWas) {
    // The forms avoid values that change on the way. An absent remark would be saved as an empty
    // "ps" and load as an empty text, so the forms that always write it set it to "" from the
    // start. A WireGuard form with an absent mtu would likewise come back with "1420". The none
    // and WARP forms cannot be listed, because they give no map and the loop dereferences the
    // result unchecked.
    const VpnServerFormState forms[] = {
        withTransport(VmessFormState{
            .address = "v.example", .port = "443", .id = "uid", .alterId = "0", .uuid = "row"}),
        withTransport(VlessFormState{.id = "uid", .flow = VlessFlow::xtlsOrigin, .uuid = "row"}),
        withTransport(TrojanFormState{.password = "pw", .isPublic = true, .uuid = "row"}),
        ShadowsocksFormState{.password = "pw",
                             .security = ShadowSocksSecurity::chacha20ietf,
                             .remark = "",
                             .uuid = "row"},
        Socks5FormState{.remark = "", .username = "u", .uuid = "row"},
        SshFormState{.username = "u", .password = "p", .remark = "", .uuid = "row"},
        WireguardFormState{.publicKey = "s",
                           .secretKey = "c",
                           .presharedKey = "k",
                           .remark = "",
                           .reserved = Texts{"0", "5", "0"},
                           .localAddress = "",
                           .uuid = "row"},
    };
    for (const VpnServerFormState& form : forms) {
        // The protocol is taken from the variant the form holds, so the loader builds the same
        // kind of form again.
        VpnServerFormState loaded =
            fromSpecification(ServerForm::vpnProtocol(form), *toSpecification(form), "row");
        // The stored head type is the wire value; the form keeps what it reads.
        std::visit(
            [](auto& s) {
                // The check is made at compile time for each variant, so forms without a head
                // type, such as SSH, skip the block instead of failing to compile.
                if constexpr (requires { s.headType; }) {
                    if (s.headType == "wechat-video") {
                        // Undoes the one expected difference. For the VMess form, "wechatVideo"
                        // was saved as "wechat-video" and loaded as that; without this step the
                        // comparison below would fail for the three forms filled by withTransport.
                        s.headType = "wechatVideo";
                    }
                }
            },
            loaded);
        // The whole form is compared, so a newly added field that is not both saved and loaded
        // fails here once a form above gives it a value other than its default.
        EXPECT_EQ(loaded, form) << toString(form);
    }
}

}  // namespace
