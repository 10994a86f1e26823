/*
 * Checks that a duration becomes hours, minutes and seconds text with its sign in front.
 */
#include "core/extensions/duration.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

TEST(DurationTest, FormatHms) {
    struct Case {
        microseconds duration;
        const char* expected;
    };
    // 59.9 s gives 59, so the fraction is cut, not rounded; 100 hours stay 100 instead of wrapping
    // into days.
    const Case cases[] = {
        {0s, "00:00:00"},
        {5min + 3s, "00:05:03"},
        {duration_cast<microseconds>(duration<double>(59.9)), "00:00:59"},
        {59min + 59s, "00:59:59"},
        {12h, "12:00:00"},
        {100h + 1s, "100:00:01"},
        {-(5min + 3s), "-00:05:03"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DurationUtils::formatHms(c.duration), c.expected) << c.duration.count();
    }
}

}  // namespace
