/*
 * Checks how the text typed for a DNS server is parsed and written for the core, which inputs are
 * turned away, and what the error may reveal.
 */
#include "core/utils/core_config/dns_server_address.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"

TEST(DnsServerAddressTest, WhatTheUserTypesBecomesTheCoresEntry) {
    const std::pair<const char*, Json> readable[] = {
        {"8.8.8.8", "8.8.8.8"},
        {"2001:4860:4860::8888", "2001:4860:4860::8888"},
        {"dns.google", "dns.google"},
        {"localhost", "localhost"},
        {"8.8.8.8:53", {{"address", "8.8.8.8"}, {"port", 53}}},
        {"dns.google:5353", {{"address", "dns.google"}, {"port", 5353}}},
        {"[2001:db8::1]:53", {{"address", "2001:db8::1"}, {"port", 53}}},
        {"https://dns.google/dns-query", "https://dns.google/dns-query"},
        {"https+local://1.1.1.1/dns-query", "https+local://1.1.1.1/dns-query"},
        {"tcp://8.8.8.8:53", "tcp://8.8.8.8:53"},
        {"quic+local://dns.adguard.com", "quic+local://dns.adguard.com"},
    };
    for (const auto& [text, entry] : readable) {
        const auto address = DnsServerAddress::parse(text);
        ASSERT_TRUE(address.has_value()) << text;
        EXPECT_EQ(address->coreEntry(), entry) << text;
    }
    EXPECT_EQ(DnsServerAddress::parse("https://dns.google/dns-query")->host, "dns.google");

    // Ports must be bare digits from 1 to 65535, so 0, 65536 and "+53" fail. Brackets are for IPv6
    // with a port.
    for (const char* text :
         {"", " ", "8.8.8.8:", "8.8.8.8:0", "8.8.8.8:65536", "8.8.8.8:+53", "8.8.8.8: 53",
          "dns server", "-dns.example", "dns..example", "[2001:db8::1]", "[8.8.8.8]:53",
          "2001:db8::1:53:x", "ftp://8.8.8.8", "https://", "https://bad host/"}) {
        EXPECT_FALSE(DnsServerAddress::parse(text).has_value()) << '"' << text << '"';
    }
    try {
        DnsServerAddress::require("8.8.8.8:x", "remoteDnsServer");
        ADD_FAILURE() << "accepted";
    } catch (const FormatError& error) {
        // The message must name the setting but never repeat the typed value.
        EXPECT_EQ(std::string(error.what()).find("8.8.8.8"), std::string::npos) << error.what();
        EXPECT_TRUE(std::string(error.what()).starts_with("remoteDnsServer")) << error.what();
    }
}
