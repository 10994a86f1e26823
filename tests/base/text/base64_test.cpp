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
