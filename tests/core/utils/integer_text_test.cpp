#include "core/utils/integer_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace {

constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

// The three forms side by side: they agree on the digits and differ only in what may stand around
// them and in a number beyond int.
TEST(IntegerText, TheFormsDifferOnlyInBlanksSignsAndRange) {
    struct Case {
        std::string text;
        std::optional<int> exact;
        std::optional<int> decimal;
        std::optional<int> typed;
    } cases[] = {
        {"53", 53, 53, 53},
        {"-7", -7, -7, -7},
        {"007", 7, 7, 7},
        {"+8", {}, 8, 8},
        {" 53\n", {}, 53, 53},
        {"\xc2\xa0"
         "53",
         {},
         {},
         53},
        {"99999999999", {}, {}, intMax},
        {"-99999999999999999999999", {}, {}, intMin},
        {"", {}, {}, {}},
        {"-", {}, {}, {}},
        {"+-1", {}, {}, {}},
        {"++1", {}, {}, {}},
        {"0x35", {}, {}, {}},
        {"5.0", {}, {}, {}},
        {"1e2", {}, {}, {}},
        {"5 3", {}, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseExactInt(c.text), c.exact) << c.text;
        EXPECT_EQ(parseDecimalInt(c.text), c.decimal) << c.text;
        EXPECT_EQ(parseTypedInt(c.text), c.typed) << c.text;
    }
}

}  // namespace
