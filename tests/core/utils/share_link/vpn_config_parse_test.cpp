#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "base/text/base64.h"
#include "core/utils/share_link/vpn_config.h"

namespace {

std::string b64(std::string_view text) {
    return Base64::encode(text);
}

std::string unpadded(std::string_view text) {
    std::string encoded = Base64::encode(text);
    return encoded.substr(0, encoded.find('='));
}

const std::string vmessJson =
    R"({"v":"2","ps":"Frankfurt 1","add":"198.51.100.20","port":443,)"
    R"("id":" A1B2C3D4E5F60718293A4B5C6D7E8F90 ","aid":0,"scy":"auto","security":"aes-128-gcm",)"
    R"("net":" WS ","type":"none","host":"cdn.example.com","path":"/ray","tls":"TLS",)"
    R"("sni":"cdn.example.com","alpn":"h2,http/1.1","fp":"chrome","pbk":" ab\\cd ",)"
    R"("allowInsecure":false,"extraField":"dropped"})";

}  // namespace

TEST(VpnConfigParse, EveryProtocolBranch) {
    struct Case {
        const char* name;
        std::string link;
        VPNProtocol protocol;
        std::string specification;  // or the exact error text
        bool fails = false;
    } cases[] = {
        {"vmess: table keys, first of security/scy wins, normalised values",
         "vmess://" + b64(vmessJson), VPNProtocol::vmess,
         R"({"version":"2","ps":"Frankfurt 1","address":"198.51.100.20","port":"443",)"
         R"("id":"a1b2c3d4-e5f6-0718-293a-4b5c6d7e8f90","alterId":"0","usersSecurity":"auto",)"
         R"("network":"ws","type":"none","host":"cdn.example.com","path":"/ray",)"
         R"("settingsSecurity":"tls","serverName":"cdn.example.com","alpn":"h2,http/1.1",)"
         R"("fingerprint":"chrome","publicKey":"abcd","allowInsecure":"false","protocol":"vmess"})"},
        {"vmess without address or port", "vmess://" + b64(R"({"id":"x","ps":"p"})"),
         VPNProtocol::vmess, R"({"id":"x","ps":"p","protocol":"vmess"})"},
        {"vmess that is no base64", "vmess://not base64", VPNProtocol::vmess,
         "VMess link body is not base64", true},
        {"vmess that is no JSON", "vmess://" + b64("{port:1}"), VPNProtocol::vmess,
         "VMess link body is not JSON", true},
        {"vmess that is no object", "vmess://" + b64("[1,2]"), VPNProtocol::vmess,
         "VMess link body is not a JSON object", true},

        {"vless: last of a repeated name at its first place, mode before headerType",
         "vless://0B8E2C4E8F1A4B2C9D3E5F6A7B8C9D0E@vpn.example.com:08443?type=ws&security=TLS"
         "&path=%2Fws%3Fed%3D2048+x&host=cdn.example.com&sni=cdn.example.com&fp=chrome&mode=gun"
         "&headerType=http&flow=xtls-rprx-vision&unknown=1&ps=ignored&type=grpc"
         "#My%20Server%20%F0%9F%9A%80",
         VPNProtocol::vless,
         R"({"address":"vpn.example.com","port":"8443","id":"0b8e2c4e-8f1a-4b2c-9d3e-5f6a7b8c9d0e",)"
         R"("ps":"My Server 🚀","network":"grpc","settingsSecurity":"tls","path":"/ws?ed=2048 x",)"
         R"("host":"cdn.example.com","serverName":"cdn.example.com","fingerprint":"chrome",)"
         R"("type":"gun","flow":"xtls-rprx-vision","protocol":"vless"})"},
        {"vless with the authority as base64 in the host",
         "vless://MGI4ZTJjNGUtOGYxYS00YjJjLTlkM2UtNWY2YTdiOGM5ZDBlQDE5Mi4wLjIuMzA6MjA1Mw"
         "?security=reality&pbk=Zm9vYmFy&sid=ab12#R",
         VPNProtocol::vless,
         R"({"address":"192.0.2.30","port":"2053","id":"0b8e2c4e-8f1a-4b2c-9d3e-5f6a7b8c9d0e",)"
         R"("ps":"R","settingsSecurity":"reality","publicKey":"Zm9vYmFy","shortId":"ab12",)"
         R"("protocol":"vless"})"},
        {"vless user info with a name before the id, a lone % in the fragment",
         "vless://me%3Aold:UUID-text@[2001:db8::7]:443?encryption=none#50%off", VPNProtocol::vless,
         R"({"address":"2001:db8::7","port":"443","id":"UUID-text","ps":"50%off",)"
         R"("encryption":"none","protocol":"vless"})"},
        {"vless without a query", "vless://0b8e2c4e@vpn.example.com:443#x", VPNProtocol::vless,
         "Unsupported url format", true},

        {"ss with base64 user info, the password holding a colon",
         "ss://" + unpadded("aes-256-gcm:pa:ss") + "@198.51.100.40:8388?plugin=#SS%201",
         VPNProtocol::shadowsocks,
         R"({"address":"198.51.100.40","port":"8388","method":"aes-256-gcm","password":"pa:ss",)"
         R"("ps":"SS 1","protocol":"shadowsocks"})"},
        {"ss with plain user info, each part percent-decoded",
         "ss://chacha20-ietf-poly1305:secret%40pw@198.51.100.41:8388#p", VPNProtocol::shadowsocks,
         R"({"address":"198.51.100.41","port":"8388","method":"chacha20-ietf-poly1305",)"
         R"("password":"secret@pw","ps":"p","protocol":"shadowsocks"})"},
        {"ss with the whole server as base64",
         "ss://YWVzLTEyOC1nY206cHdAMTkyLjAuMi41MDo4Mzg5#Legacy", VPNProtocol::shadowsocks,
         R"({"address":"192.0.2.50","port":"8389","method":"aes-128-gcm","password":"pw",)"
         R"("ps":"Legacy","protocol":"shadowsocks"})"},
        {"ss with nothing to read", "ss://192.0.2.51:8388", VPNProtocol::shadowsocks,
         R"({"address":"192.0.2.51","port":"8388","method":"","password":"","ps":"",)"
         R"("protocol":"shadowsocks"})"},

        {"trojan: host and path parameters kept",
         "trojan://p%40ss@trojan.example.com:443?security=tls&type=ws&path=%2Ft&host=h.example.com"
         "&sni=trojan.example.com&allowInsecure=1#T",
         VPNProtocol::trojan,
         R"({"address":"trojan.example.com","port":"443","password":"p@ss","ps":"T",)"
         R"("settingsSecurity":"tls","network":"ws","path":"/t","host":"h.example.com",)"
         R"("serverName":"trojan.example.com","allowInsecure":"1","protocol":"trojan"})"},
        {"trojan: the gRPC service name is the path",
         "trojan://pw@192.0.2.80:2083?type=grpc&serviceName=svc&security=reality&pbk=a%5Cb",
         VPNProtocol::trojan,
         R"({"address":"192.0.2.80","port":"2083","password":"pw","ps":"","network":"grpc",)"
         R"("path":"svc","settingsSecurity":"reality","publicKey":"ab","protocol":"trojan"})"},
        {"trojan without a query", "trojan://pw@192.0.2.80:443", VPNProtocol::trojan,
         "Unsupported url format", true},

        {"ssh: the password keeps its colons",
         "ssh://" + b64("root:pa:ss:word") + "@192.0.2.90:22#S", VPNProtocol::ssh,
         R"({"address":"192.0.2.90","port":"22","user":"root","password":"pa:ss:word","ps":"S",)"
         R"("protocol":"ssh"})"},
        {"ssh with one = missing", "ssh://dXNlcjpwYXNzMTI@192.0.2.91:2222", VPNProtocol::ssh,
         R"({"address":"192.0.2.91","port":"2222","user":"user","password":"pass12","ps":"",)"
         R"("protocol":"ssh"})"},
        {"ssh in plain text", "ssh://root:secret@192.0.2.90:22", VPNProtocol::ssh,
         "SSH user info is not base64", true},
        {"ssh without a colon", "ssh://" + b64("rootonly") + "@192.0.2.90:22", VPNProtocol::ssh,
         "SSH user info holds no \":\"", true},

        {"socks with base64 credentials",
         "socks://" + b64("alice:s3cr:et") + "@192.0.2.60:1080#Office", VPNProtocol::socks,
         R"({"address":"192.0.2.60","port":"1080","ps":"Office","user":"alice",)"
         R"("password":"s3cr:et","protocol":"socks"})"},
        {"socks with plain credentials", "socks://alice:secret@192.0.2.60:1080#Office",
         VPNProtocol::socks, "SOCKS user info is not base64", true},
        {"socks credentials without a colon", "socks://" + b64("alice") + "@192.0.2.60:1080",
         VPNProtocol::socks,
         R"({"address":"192.0.2.60","port":"1080","ps":"","protocol":"socks"})"},
        {"an address without scheme is a SOCKS address", "//Proxy.Example.com:3128/x?y#z",
         VPNProtocol::socks,
         R"({"address":"Proxy.Example.com","port":"3128","ps":"z","protocol":"socks"})"},
        {"a plain word", "hello", VPNProtocol::socks,
         R"({"address":"","port":"","ps":"","protocol":"socks"})"},
        {"a bad port", "socks://192.0.2.60:10a80", VPNProtocol::socks,
         "Link is not a valid URI: invalid port", true},

        {"wireguard: key fields keep their +, no normalisation, first of two names wins",
         "wireguard://yAnz5TF%2BlXXJte14tji3zlMNq%2Bhd2rYUIgJBgB3fBmk%3D@192.0.2.70:51820"
         "?address=10.0.0.2%2F32,fd00::2%2F128&publickey="
         "HIgo9xNzJMWLKASShiTqIybxZ0U3wGLiUeJ1PKf8ykw+"
         "&reserved=1,2,3&mtu=1420&presharedkey=FpCy+hws9cxw=&wnoise=QUIC&ifp=5&wnoisecount=9"
         "&type=ws#WG%20home",
         VPNProtocol::wireguard,
         R"({"address":"192.0.2.70","port":"51820",)"
         R"("secretKey":"yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=","ps":"WG home",)"
         R"("localAddress":"10.0.0.2/32,fd00::2/128",)"
         R"("publicKey":"HIgo9xNzJMWLKASShiTqIybxZ0U3wGLiUeJ1PKf8ykw+","reserved":"1,2,3",)"
         R"("mtu":"1420","presharedKey":"FpCy+hws9cxw=","mode":"QUIC","count":"5",)"
         R"("protocol":"wireguard"})"},
        {"wireguard without a query", "wireguard://key@192.0.2.70:51820#WG", VPNProtocol::wireguard,
         "Unsupported url format", true},

        {"a link that is no UTF-8", "vless://id@h:1?type=ws#\xff", VPNProtocol::vless,
         "Link is not valid UTF-8", true},
        {"a query that decodes to no UTF-8", "vless://id@h:1?type=%FF", VPNProtocol::vless,
         "Link query is not valid percent-encoded UTF-8", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fails) {
            try {
                const VpnConfig config = VpnConfig::parse(c.link);
                ADD_FAILURE() << "parsed: " << config.vpnSpecificationString();
            } catch (const AppError& e) {
                EXPECT_EQ(std::string(e.what()), c.specification);
            }
            continue;
        }
        const VpnConfig config = VpnConfig::parse(c.link);
        EXPECT_EQ(config.vpnSpecificationString(), c.specification);
        EXPECT_EQ(config.protocol(), c.protocol);
        EXPECT_EQ(config.address(), config.vpnSpecification().value("address"));
        EXPECT_EQ(config.port(), config.vpnSpecification().value("port"));
    }
}

TEST(VpnConfigParse, ErrorsOfTheDecodingStepsHaveTheirKinds) {
    EXPECT_THROW(VpnConfig::parse("vmess://" + b64("\"text\"")), TypeError);
    EXPECT_THROW(VpnConfig::parse("ssh://" + b64("nocolon") + "@h:22"), RangeError);
    EXPECT_THROW(VpnConfig::parse("ssh://" + b64("ab:\xe9") + "@h:22"), FormatError);
    EXPECT_THROW(VpnConfig::parse("trojan://pw@[2001:db8::1:443?x=1"), FormatError);
}

TEST(VpnConfigParse, TheLinkIsTakenAsItIs) {
    // No trimming, no case folding of the prefix: these are SOCKS addresses.
    EXPECT_EQ(VpnConfig::parse(" vless://id@h:1?type=ws").protocol(), VPNProtocol::socks);
    EXPECT_THROW(VpnConfig::parse("VLESS://h:1?type=ws"), ArgumentError);
    // A vmess link with trailing white space is no base64.
    EXPECT_THROW(VpnConfig::parse("vmess://" + b64("{}") + "\n"), FormatError);
}

// Forms that other tools write and that used to import but could never connect.
TEST(VpnConfigParse, RealWorldFormsThatCannotConnectAreReadSoundly) {
    struct Case {
        const char* name;
        std::string link;
        std::string specification;  // or the exact error text
        bool fails = false;
    } cases[] = {
        {"trojan over WebSocket keeps its host and path",
         "trojan://pw@203.0.113.5:443?security=tls&sni=a.example&type=ws&host=a.example"
         "&path=%2Fws#t",
         R"({"address":"203.0.113.5","port":"443","password":"pw","ps":"t",)"
         R"("settingsSecurity":"tls","serverName":"a.example","network":"ws","host":"a.example",)"
         R"("path":"/ws","protocol":"trojan"})"},
        {"trojan over HTTPUpgrade and with an HTTP header keep theirs too",
         "trojan://pw@203.0.113.5:80?type=tcp&headerType=http&host=b.example&path=%2Fh",
         R"({"address":"203.0.113.5","port":"80","password":"pw","ps":"","network":"tcp",)"
         R"("type":"http","host":"b.example","path":"/h","protocol":"trojan"})"},
        {"shadowsocks plain user info with reserved characters is percent-decoded",
         "ss://2022-blake3-aes-128-gcm:a%3Ab%2Fc%2B%3D@203.0.113.5:8388#s",
         R"({"address":"203.0.113.5","port":"8388","method":"2022-blake3-aes-128-gcm",)"
         R"("password":"a:b/c+=","ps":"s","protocol":"shadowsocks"})"},
        {"shadowsocks base64 user info is not decoded twice",
         "ss://" + b64("aes-128-gcm:a%3Ab") + "@203.0.113.5:8388",
         R"({"address":"203.0.113.5","port":"8388","method":"aes-128-gcm","password":"a%3Ab",)"
         R"("ps":"","protocol":"shadowsocks"})"},
        {"shadowsocks with a plugin",
         "ss://" + b64("aes-128-gcm:pw") +
             "@203.0.113.5:8388/?plugin=obfs-local%3Bobfs%3Dhttp%3Bobfs-host%3Dexample.com#p",
         "Shadowsocks plugin \"obfs-local\" is not supported", true},
        {"shadowsocks with a plugin in the legacy form",
         "ss://" + b64("aes-128-gcm:pw@203.0.113.5:8388") + "?plugin=v2ray-plugin#p",
         "Shadowsocks plugin \"v2ray-plugin\" is not supported", true},
        {"kcp: the seed wins over the path that came first",
         "vless://0b8e2c4e-8f1a-4b2c-9d3e-5f6a7b8c9d0e@203.0.113.5:443?type=kcp&path=%2Fx&seed=s",
         R"({"address":"203.0.113.5","port":"443","id":"0b8e2c4e-8f1a-4b2c-9d3e-5f6a7b8c9d0e",)"
         R"("ps":"","network":"kcp","path":"s","protocol":"vless"})"},
        {"kcp over trojan: the seed alone", "trojan://pw@203.0.113.5:443?seed=s&type=mkcp",
         R"({"address":"203.0.113.5","port":"443","password":"pw","ps":"","path":"s",)"
         R"("network":"kcp","protocol":"trojan"})"},
        {"another transport keeps the first of path and seed",
         "vless://id@203.0.113.5:443?type=ws&path=%2Fx&seed=s",
         R"({"address":"203.0.113.5","port":"443","id":"id","ps":"","network":"ws","path":"/x",)"
         R"("protocol":"vless"})"},
        {"hysteria2", "hysteria2://pw@203.0.113.5:443?sni=a.example#h",
         "Unsupported link type \"hysteria2\"", true},
        {"tuic", "tuic://uuid:pw@203.0.113.5:443?congestion_control=bbr#t",
         "Unsupported link type \"tuic\"", true},
        {"anytls", "anytls://pw@203.0.113.5:443/?sni=a.example#a",
         "Unsupported link type \"anytls\"", true},
        {"hysteria without user info", "hysteria://203.0.113.5:443?protocol=udp",
         "Unsupported link type \"hysteria\"", true},
        {"wg without user info", "wg://203.0.113.5:51820?publicKey=k",
         "Unsupported link type \"wg\"", true},
        {"an http address", "http://Proxy.Example.com:3128/x?y#z", "Unsupported link type \"http\"",
         true},
        {"a long scheme is named in part", std::string(40, 'x') + "://h",
         "Unsupported link type \"" + std::string(32, 'x') + "...\"", true},
        {"socks stays a link type", "socks://203.0.113.5:1080#s",
         R"({"address":"203.0.113.5","port":"1080","ps":"s","protocol":"socks"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fails) {
            try {
                const VpnConfig config = VpnConfig::parse(c.link);
                ADD_FAILURE() << "parsed: " << config.vpnSpecificationString();
            } catch (const AppError& e) {
                EXPECT_EQ(std::string(e.what()), c.specification);
            }
            continue;
        }
        EXPECT_EQ(VpnConfig::parse(c.link).vpnSpecificationString(), c.specification);
    }
}

// Large or deeply nested links fail with a typed error, never a crash or a freeze.
TEST(VpnConfigParse, OversizedAndDeepLinksFailTyped) {
    struct Case {
        const char* name;
        std::string link;
        std::string message;
    } cases[] = {
        {"100,000-deep arrays in a VMess body",
         "vmess://" +
             b64(R"({"add":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}"),
         "Link is longer than 65536 bytes"},
        {"20,000-deep arrays in a VMess body",
         "vmess://" + b64(R"({"add":)" + std::string(20'000, '[') + std::string(20'000, ']') +
                          R"(,"port":1})"),
         "JSON nesting is deeper than 64 levels"},
        {"a 4 MB repeated prefix",
         [] {
             std::string link;
             for (int i = 0; i < 500'000; ++i) {
                 link += "vmess://";
             }
             return link;
         }(),
         "Link is longer than 65536 bytes"},
        {"a query of 5,000 names",
         [] {
             std::string link = "vless://id@203.0.113.5:443?type=ws";
             for (int i = 0; i < 5'000; ++i) {
                 link += "&n" + std::to_string(i) + "=v";
             }
             return link + "&path=%2Fws";
         }(),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.message.empty()) {
            EXPECT_EQ(VpnConfig::parse(c.link).vpnSpecification().value("path"), "/ws");
            continue;
        }
        try {
            (void)VpnConfig::parse(c.link);
            ADD_FAILURE() << "parsed";
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}
