/*
 * Runs typed texts through a range formatter and checks which of three results comes back: the
 * typed text, the old text or a bound.
 */
#include "core/formatter/numeric_range_formatter.h"

#include <gtest/gtest.h>

namespace {

TEST(NumericRangeFormatterTest, KeepsTheTextWithinTheBounds) {
    const NumericRangeFormatter formatter(1, 120);
    const TextEditValue old{"12", 2, 2};
    struct Case {
        const char* typed;
        const char* expected;
    };
    // An empty text and a lone minus pass, since a number may still follow. Text that is no plain
    // number falls back to the old 12, while 1e9 does parse and is cut to 120.
    const Case cases[] = {
        {"", ""},        {"-", "-"},    {"abc", "12"},  {"12a", "12"},  {"0x10", "12"},
        {"1,000", "12"}, {"nan", "12"}, {"0", "1"},     {"-5", "1"},    {"121", "120"},
        {"1e9", "120"},  {"1", "1"},    {"120", "120"}, {"7.5", "7.5"}, {" 15 ", " 15 "},
    };
    for (const Case& c : cases) {
        // Cursor 3 differs from the old value's 2, so the check below can tell them apart.
        const TextEditValue typed{c.typed, 3, 3};
        const TextEditValue result = formatter.formatEditUpdate(old, typed);
        EXPECT_EQ(result.text, c.expected) << c.typed;
        // Only the text changes; the cursor is the one of the value taken.
        const TextEditValue& source =
            result.text == old.text && typed.text != old.text ? old : typed;
        EXPECT_EQ(result.selectionStart, source.selectionStart) << c.typed;
    }
    EXPECT_EQ(NumericRangeFormatter(1, 15).formatEditUpdate(old, {"16", 2, 2}).text, "15");
}

}  // namespace
