#include "base/text/utf16.h"

#include <gtest/gtest.h>

TEST(Utf16, LengthCountsCodeUnits) {
    struct Case {
        std::string text;
        std::size_t units;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"ü", 1},     // two bytes, one unit
        {"日本", 2},  // three bytes each
        {"😀", 2},     // four bytes, a surrogate pair
        {"a😀b", 4},
        {std::string("\xff\xfe", 2), 2},  // invalid bytes count one each
        {std::string("\xe6\x97", 2), 2},  // truncated sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16Length(c.text), c.units) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(toQString(c.text).size()), c.units) << c.text;
    }
}

TEST(Utf16, TruncateNeverSplitsASurrogatePair) {
    EXPECT_EQ(truncateUtf16("abcdef", 3), "abc");
    EXPECT_EQ(truncateUtf16("abc", 80), "abc");
    EXPECT_EQ(truncateUtf16("ab😀", 3), "ab");  // the pair would need units 3 and 4
    EXPECT_EQ(truncateUtf16("ab😀", 4), "ab😀");
    EXPECT_EQ(truncateUtf16("üüü", 2), "üü");
    EXPECT_EQ(truncateUtf16("", 0), "");
}

TEST(Utf16, RoundTripAndLoneSurrogate) {
    const std::string text = "Ïran 😀 ایران";
    EXPECT_EQ(fromUtf16(toUtf16(text)), text);
    const std::u16string lone = {u'a', char16_t(0xD800), u'b'};
    EXPECT_EQ(fromUtf16(lone),
              "a\xEF\xBF\xBD"
              "b");
}
