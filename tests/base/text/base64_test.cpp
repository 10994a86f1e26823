#include "base/text/base64.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"

TEST(Base64, EncodesTheStandardAlphabetWithPadding) {
    struct Case {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"},
                 {"\xfb\xff\xbf", "+/+/"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::encode(c.bytes), c.text);
        EXPECT_EQ(Base64::decode(c.text), c.bytes);
    }
}

TEST(Base64, EveryByteValueSurvivesTheRoundTrip) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    for (std::size_t length = 0; length <= bytes.size(); length += 37) {
        const std::string part = bytes.substr(0, length);
        EXPECT_EQ(Base64::decode(Base64::encode(part)), part);
    }
}

TEST(Base64, DecodesBothAlphabetsAlike) {
    EXPECT_EQ(Base64::decode("-_-_"), "\xfb\xff\xbf");
    EXPECT_EQ(Base64::decode("+_-/"), "\xfb\xff\xbf");
}

TEST(Base64, RejectsWhatIsNotStrictlyBase64) {
    for (const char* text : {"Zg", "Zg=", "Zm9vY", "Zg=A", "Z===", "====", "Zg==Zg==", "Zm9v\n",
                             " Zm9v", "Zm 9", "Zm9v%3D", "Zm.v", "Zm9vYg==="}) {
        EXPECT_FALSE(Base64::tryDecode(text).has_value()) << text;
        EXPECT_THROW(Base64::decode(text), FormatError) << text;
    }
    EXPECT_EQ(Base64::tryDecode(std::string_view("Zm\0v", 4)), std::nullopt);
}

// The shapes other tools give a whole text: wrapped lines, white space, no padding, either
// alphabet. What is left must still be base64 to the digit.
TEST(Base64, LooseTextSkipsWhiteSpaceAndMissingPadding) {
    struct Case {
        const char* text;
        const char* bytes;
    } cases[] = {{"", ""},
                 {" \r\n\t\v\f", ""},
                 {"Zg==", "f"},
                 {"Zg=", "f"},
                 {"Zg", "f"},
                 {"Zm8", "fo"},
                 {"Zm9vYmFy", "foobar"},
                 {"Zm9v\nYmFy\n", "foobar"},
                 {"Zm9v\r\nYmFy\r\n", "foobar"},
                 {"\n\n  Zm 9v\tYm\n\nFy  \n", "foobar"},
                 {"Zm9vYg = =\n", "foob"},
                 {"-_-_", "\xfb\xff\xbf"},
                 {"-_8", "\xfb\xff"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::tryDecodeLoose(c.text), std::optional<std::string>(c.bytes)) << c.text;
    }
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    for (std::size_t length = 0; length <= bytes.size(); length += 37) {
        std::string text = Base64::encode(bytes.substr(0, length));
        while (!text.empty() && text.back() == '=') {
            text.pop_back();
        }
        for (std::size_t at = 76; at < text.size(); at += 77) {
            text.insert(at, "\n");
        }
        EXPECT_EQ(Base64::tryDecodeLoose(text), bytes.substr(0, length)) << text;
    }
}

TEST(Base64, LooseTextRefusesWhatIsNoBase64) {
    for (const char* text : {"Z", "Zm9vY", "Zm9vY===", "Zm9v=", "Zg===", "Zg=A", "Zg==Zg==", "Zm.v",
                             "Zm9v%3D", "vless://a@b:1", "Zm9v\xc2\xa0"}) {
        EXPECT_EQ(Base64::tryDecodeLoose(text), std::nullopt) << text;
    }
    EXPECT_EQ(Base64::tryDecodeLoose(std::string_view("Zm\0v", 4)), std::nullopt);
    // The strict form, for links, stays as it was.
    EXPECT_EQ(Base64::tryDecode("Zm9v\n"), std::nullopt);
    EXPECT_EQ(Base64::tryDecode("Zg"), std::nullopt);
}
