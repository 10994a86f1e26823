#include "core/utils/share_link/link_text.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/utils/share_link/link_uri.h"

using namespace LinkText;

TEST(LinkText, TryBase64DecodePadsTrimsAndGivesNothingForNoText) {
    struct Case {
        const char* text;
        std::optional<std::string> decoded;
    } cases[] = {
        {"", std::nullopt},          {"   ", std::nullopt},     {"%%%%", std::nullopt},
        {"YWVzOnB3", "aes:pw"},      {"YWVzOnB3ZA", "aes:pwd"}, {" YWVzOnB3ZA== \n", "aes:pwd"},
        {"-_-_", std::nullopt},  // base64, but of no UTF-8
        {"YWVzOnB3Z", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tryBase64Decode(c.text), c.decoded) << c.text;
    }
    EXPECT_EQ(tryBase64Decode("8J-agA"), "\xf0\x9f\x9a\x80");  // URL-safe alphabet
}

TEST(LinkText, PercentEncodingIsFixedThenDecoded) {
    EXPECT_EQ(fixInvalidPercentEncoding("50%off %4 %zz %41%2f %"),
              "50%25off %254 %25zz %41%2f %25");
    EXPECT_EQ(percentDecode("a%20b+c"), "a b+c");
    EXPECT_EQ(percentDecode("a%20b+c", true), "a b c");
    EXPECT_EQ(percentDecode("%F0%9F%9A%80"), "\xf0\x9f\x9a\x80");
    EXPECT_EQ(percentDecode("%FF"), std::nullopt);
    EXPECT_EQ(percentDecode("%4"), std::nullopt);
    EXPECT_EQ(safeDecodeComponent("p%40ss"), "p@ss");
    EXPECT_EQ(safeDecodeComponent("100%"), "100%");
    EXPECT_EQ(safeDecodeComponent("%C3"), "%C3");
}

TEST(LinkText, TrimAndLower) {
    EXPECT_EQ(trim("\t\xef\xbb\xbf a b \xe2\x80\xa9\r\n"), "a b");
    EXPECT_EQ(trim("\xc2\xa0"), "");
    EXPECT_EQ(trim("\xd8\xa8"), "\xd8\xa8");
    EXPECT_EQ(toLower("TLS Ws"), "tls ws");
    EXPECT_EQ(toLower("\xc3\x89T\xc3\x89"), "\xc3\xa9t\xc3\xa9");  // ÉTÉ
}

TEST(LinkUri, SplitsTheComponentsAsWritten) {
    const LinkUri uri = LinkUri::parse("vless://Us%3Aer@Host.Example:0443/p/a?x=1&y#Frag%20x");
    EXPECT_EQ(uri.scheme, "vless");
    EXPECT_EQ(uri.userInfo, "Us%3Aer");
    EXPECT_EQ(uri.host, "Host.Example");
    EXPECT_EQ(uri.port, "443");
    EXPECT_EQ(uri.path, "/p/a");
    EXPECT_EQ(uri.query, "x=1&y");
    EXPECT_EQ(uri.decodedFragment(), "Frag x");

    const LinkUri v6 = LinkUri::parse("trojan://a@b@[fe80::1%25eth0]:8443");
    EXPECT_EQ(v6.userInfo, "a@b");
    EXPECT_EQ(v6.host, "fe80::1%25eth0");
    EXPECT_EQ(v6.port, "8443");
    EXPECT_EQ(v6.query, std::nullopt);

    const LinkUri empty = LinkUri::parse("socks://host:?#");
    EXPECT_EQ(empty.port, std::nullopt);
    EXPECT_EQ(empty.query, "");
    EXPECT_EQ(empty.fragment, "");

    const LinkUri word = LinkUri::parse("192.0.2.1:1080");
    EXPECT_EQ(word.scheme, "");
    EXPECT_FALSE(word.hasAuthority);
    EXPECT_EQ(word.host, "");

    for (const char* bad : {"x://h:8o", "x://[::1", "x://[::1]x", "x://h:99999999999999999999"}) {
        EXPECT_THROW(LinkUri::parse(bad), FormatError) << bad;
        EXPECT_EQ(LinkUri::tryParse(bad), std::nullopt) << bad;
    }
}

TEST(LinkUri, QueryParametersAreFormData) {
    const LinkUri uri = LinkUri::parse("x://h?b=1&a&&=skipped&b=2&c%20d+e=f%20g+h&=");
    const auto parameters = uri.queryParameters();
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(parameters[0], (std::pair<std::string, std::string_view>("b", "2")));
    EXPECT_EQ(parameters[1], (std::pair<std::string, std::string_view>("a", "")));
    EXPECT_EQ(parameters[2].first, "c d e");
    EXPECT_EQ(LinkUri::decodeQueryValue(parameters[2].second), "f g h");
    EXPECT_EQ(LinkUri::decodeQueryValue(parameters[2].second, false), "f g+h");
    EXPECT_THROW(LinkUri::decodeQueryValue("%E2%82"), FormatError);
}
