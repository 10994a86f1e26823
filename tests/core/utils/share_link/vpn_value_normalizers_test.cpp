/*
 * Checks how loosely written link values are brought to one fixed spelling, and how optional JSON
 * text is parsed. One table drives the normalizers through a common callable type, so a new case
 * is one more row. Text that is not recognised raises no error: depending on the function it
 * becomes an empty string, becomes "none" or stays as it was.
 */
#include "core/utils/share_link/vpn_value_normalizers.h"

#include <functional>

#include <gtest/gtest.h>

using namespace VpnValueNormalizers;

TEST(VpnValueNormalizers, EachNormaliserByTable) {
    using Normalizer = std::function<std::string(std::string_view)>;
    struct Case {
        const char* normalizer;
        // Holds plain functions and lambdas alike; the name beside it serves only the failure
        // message.
        Normalizer apply;
        const char* input;
        const char* output;
    };
    // A uuid is rewritten only if it has 32 hex digits: without hyphens it gains them, and upper
    // case becomes lower. With 31 digits or a "g" it counts as a custom id and keeps its spelling,
    // losing only the outer white space, which includes the no-break space (c2 a0) and the
    // ideographic space (e3 80 80).
    const Normalizer uuid = normalizeUuid, key = normalizePublicKey,
                     security = normalizeTransportSecurity, network = normalizeNetwork,
                     xhttp = normalizeXhttpMode, tcp = normalizeTcpHeaderType,
                     kcp = normalizeKcpHeaderType, encryption = normalizeVlessEncryption;
    // The flow depends on the protocol too, so each lambda fixes one to fit the one-argument
    // table.
    const Normalizer vlessFlow = [](std::string_view t) {
        return normalizeVlessFlow(VPNProtocol::vless, t);
    };
    // For trojan the text comes back untouched, even with its outer spaces.
    const Normalizer trojanFlow = [](std::string_view t) {
        return normalizeVlessFlow(VPNProtocol::trojan, t);
    };
    // Known names are also found at the start of longer text: "ws;path=/x" and "wss" give "ws".
    // The longer name has to win, or "httpupgrade" would end as "http". A match inside the text
    // does not count, so "xtls" is not "tls". Unknown values become empty for security, network
    // and xhttp, but "none" for tcp, kcp and encryption.
    const Case cases[] = {
        {"uuid", uuid, "", ""},
        {"uuid", uuid, " 0B8E2C4E-8F1A-4B2C-9D3E-5F6A7B8C9D0E ",
         "0b8e2c4e-8f1a-4b2c-9d3e-5f6a7b8c9d0e"},
        {"uuid", uuid, "0B8E2C4E8F1A4B2C9D3E5F6A7B8C9D0E", "0b8e2c4e-8f1a-4b2c-9d3e-5f6a7b8c9d0e"},
        {"uuid", uuid, "\xc2\xa0My-Custom-ID\xe3\x80\x80", "My-Custom-ID"},
        {"uuid", uuid, "0B8E2C4E8F1A4B2C9D3E5F6A7B8C9D0", "0B8E2C4E8F1A4B2C9D3E5F6A7B8C9D0"},
        {"uuid", uuid, "0b8e2c4e-8f1a-4b2c-9d3e-5f6a7b8c9d0g",
         "0b8e2c4e-8f1a-4b2c-9d3e-5f6a7b8c9d0g"},
        {"publicKey", key, " a\\b\\\\c ", "abc"},
        {"security", security, " TLS ", "tls"},
        {"security", security, "reality|x", "reality"},
        {"security", security, "xtls", ""},
        {"security", security, "", ""},
        {"network", network, " H2 ", "http"},
        {"network", network, "ws;path=/x", "ws"},
        {"network", network, "quic-extra", "quic"},
        {"network", network, "raw", "tcp"},
        {"network", network, "httpupgrade", "httpupgrade"},
        {"network", network, "http", "http"},
        {"network", network, "splithttp", "xhttp"},
        {"network", network, "mKCP", "kcp"},
        {"network", network, "wss", "ws"},
        {"network", network, "none", ""},
        {"network", network, "Hysteria2", "hysteria2"},
        {"network", network, "", ""},
        {"xhttp", xhttp, " Packet-Up ", "packet-up"},
        {"xhttp", xhttp, "stream-one=1", "stream-one"},
        {"xhttp", xhttp, "none", ""},
        {"xhttp", xhttp, "fast", ""},
        {"tcp", tcp, "", "none"},
        {"tcp", tcp, "auto", "none"},
        {"tcp", tcp, "HTTP/1.1", "http"},
        {"tcp", tcp, "srtp", "none"},
        {"kcp", kcp, "wechat-video", "wechat-video"},
        {"kcp", kcp, " DTLS ", "dtls"},
        {"kcp", kcp, "", "none"},
        {"kcp", kcp, "http", "none"},
        {"flow", vlessFlow, " XTLS-RPRX-VISION ", "xtls-rprx-vision"},
        {"flow", vlessFlow, "xtls-rprx-vision-udp443", ""},
        {"flow", trojanFlow, " Anything ", " Anything "},
        {"encryption", encryption, "", "none"},
        {"encryption", encryption, "ZERO", "zero"},
        {"encryption", encryption, "aes-128-gcm", "none"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.apply(c.input), c.output) << c.normalizer << " of \"" << c.input << "\"";
    }
}

TEST(VpnValueNormalizers, ParseJson) {
    // Absent, empty and malformed text all give nullopt, so the caller cannot tell which it was.
    EXPECT_EQ(parseJson(std::nullopt), std::nullopt);
    EXPECT_EQ(parseJson(""), std::nullopt);
    EXPECT_EQ(parseJson("{bad"), std::nullopt);
    EXPECT_EQ(parseJson(R"({"a":[1]})"), Json::parse(R"({"a":[1]})"));
    // The root may be a bare number, so a caller that needs an object has to check the type
    // itself.
    EXPECT_EQ(parseJson("3"), Json(3));
}
