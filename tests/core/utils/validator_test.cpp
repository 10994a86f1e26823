/*
 * Checks the text recognisers for addresses, domains, URLs and Base64, and the functions that
 * extract such parts. Most recognisers search within running text, so the tables concentrate on
 * the edges of a match: what may touch it and what spoils it. isBase64 judges the whole text
 * instead, and extractUrls works line by line. When nothing is found the result is false, an empty
 * string or an empty list.
 */
#include "core/utils/validator.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    bool expected;
};

TEST(ValidatorTest, IPv4RecognisesWholeAddressesOnly) {
    const Case cases[] = {
        {"10.0.0.1", true},
        {"server at 10.0.0.1 answers", true},
        {"it is 10.0.0.1.", true},  // a full stop ends the sentence
        {"1.2.3.4:80", true},
        {"255.255.255.255", true},
        {"10.0.0", false},
        {"999.1.1.1", false},  // not "99.1.1.1" inside
        {"1.2.3.4.5", false},
        {"1.2.3.256", false},
        {"11.2.3.4.", true},
        {"version 2.10.0.1234", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Validator::isIPAddress(c.text), c.expected) << c.text;
    }
}

TEST(ValidatorTest, IPv6RecognisesWholeValidAddressesIncludingCompressedForms) {
    // Without "::" all eight groups are needed, so a time with three and a hardware address with
    // six fail, and nine are too many. "std::vector" contains "d::", which alone would be a valid
    // address; the letters around it rule it out. Brackets, a port or a prefix length may follow
    // or enclose a match.
    const Case cases[] = {
        {"2001:db8:85a3:0:0:8a2e:370:7334", true},
        {"fe80::1", true},
        {"2001:db8::5", true},
        {"::1", true},
        {"[2001:db8::1]:443", true},
        {"route 2001:db8::/32 please", true},
        {"::ffff:10.0.0.1", true},
        {"12:34:56", false},  // a time, not an address
        {"aa:bb:cc:dd:ee:ff", false},
        {"1:2:3:4:5:6:7:8:9", false},
        {"2001:db8::5g", false},
        {"std::vector", false},
        {"10.0.0.1", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Validator::isIPV6Address(c.text), c.expected) << c.text;
    }
}

TEST(ValidatorTest, DomainsAndUrls) {
    // The last part needs at least two characters, all letters: "a.bc" passes, "example.c" is too
    // short and "example.c0m" has a digit. That rule also keeps IPv4 addresses out.
    const Case domains[] = {
        {"a.bc", true},
        {"www.example.com", true},
        {"see sub-domain.example.org now", true},
        {"1.2.3.4", false},
        {"localhost", false},
        {"example.c", false},
        {"example.c0m", false},
        {"", false},
    };
    for (const Case& c : domains) {
        EXPECT_EQ(Validator::isDomain(c.text), c.expected) << c.text;
    }
    // A scheme is required, in upper or lower case, and only some are accepted: ftp is, gopher is
    // not.
    const Case urls[] = {
        {"https://example.com", true},
        {"go to HTTP://Example.COM:8080/path?q=1 now", true},
        {"ftp://files.example.org/a", true},
        {"https://1.2.3.4/path", false},  // the host needs a top-level part of letters
        {"example.com", false},
        {"gopher://example.com", false},
    };
    for (const Case& c : urls) {
        EXPECT_EQ(Validator::isValidURL(c.text), c.expected) << c.text;
    }
}

TEST(ValidatorTest, Base64LooksAtTheWholeText) {
    // The length must be a multiple of four with the padding counted, so "YQ" fails and "YQ=="
    // passes. "Y===" fails because one character carries six bits, less than a byte. A line break
    // at the very end counts too, and "-" of the URL alphabet is refused. Empty text passes, so a
    // caller that needs content has to check for it separately.
    const Case cases[] = {
        {"", true},           {"YQ==", true},    {"YWI=", true},    {"YWJj", true},
        {"YQ", false},        {"YQ==\n", false}, {"YW\nJj", false}, {"YQ===", false},
        {"YWJj YWJj", false}, {"YW-j", false},   {"Y===", false},   {"vless://x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Validator::isBase64(c.text), c.expected) << c.text;
    }
}

TEST(ValidatorTest, ExtractsTheFirstDomainAndAddress) {
    // Scheme, port and path are dropped, and the subdomain stays.
    EXPECT_EQ(Validator::extractDomain("https://www.example.com:443/a/b"), "www.example.com");
    EXPECT_EQ(Validator::extractDomain("no host here"), "");

    struct Extraction {
        const char* text;
        const char* expected;
    };
    const Extraction cases[] = {
        // IPv4 first, whatever the order in the text.
        {"2001:db8:0:1::5 and then 10.1.2.3", "10.1.2.3"},
        {"only 2001:db8:0:1::5 here", "2001:db8:0:1::5"},
        {"fe80::1", "fe80::1"},
        {"at [2001:db8::1]:443.", "2001:db8::1"},
        {"ends with fe80::2.", "fe80::2"},
        {"999.1.1.1 then 8.8.8.8", "8.8.8.8"},
        {"nothing at 12:34:56", ""},
        {"", ""},
    };
    for (const Extraction& c : cases) {
        EXPECT_EQ(Validator::extractIP(c.text), c.expected) << c.text;
    }
}

TEST(ValidatorTest, ExtractUrlsTakesWholeLinkLinesOfAnyLineBreak) {
    struct Extraction {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    };
    const Extraction cases[] = {
        {"CRLF",
         "vless://id@host:443?type=tcp#A\r\nplain word\r\nhttps://example.com/sub\r\n",
         {"vless://id@host:443?type=tcp#A", "https://example.com/sub"}},
        {"lone CR and LF",
         "ss://YWVz@h:1\rtrojan://p@h:2\nvmess://eyJ9",
         {"ss://YWVz@h:1", "trojan://p@h:2", "vmess://eyJ9"}},
        {"Unicode separators",
         "ssh://u@h:22\u2028wireguard://k@h:51820\u2029socks://h:1080",
         {"ssh://u@h:22", "wireguard://k@h:51820", "socks://h:1080"}},
        {"not at the line start", " vless://x\nsee http://example.com", {}},
        {"prefix alone", "vless://\nhttp://\nskarnelio://abc", {"skarnelio://abc"}},
        {"other schemes", "ftp://example.com\nVLESS://x\nhttp://a", {"http://a"}},
        {"empty", "", {}},
    };
    for (const Extraction& c : cases) {
        EXPECT_EQ(Validator::extractUrls(c.text), c.expected) << c.name;
    }
}

}  // namespace
