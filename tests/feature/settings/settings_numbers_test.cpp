/*
 * Pins three readers of typed numbers with tables of texts and expected results: a lenient one
 * that cuts fractions, a strict one for integers and one for ports. They differ in how they refuse
 * a text, by giving no value or by throwing.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "base/errors/errors.h"
#include "feature/settings/settings_numbers.h"

namespace {

constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

// Cutting goes toward zero, so "-12.9" gives -12 and "-0.9" gives 0. "1e10" is a finite number and
// is held at the largest int, while "1e999" is beyond a double and is refused. Wide and no-break
// spaces around the digits are dropped, but a space between them is not.
TEST(SettingsNumbersTest, WholeNumbersAcceptDecimalFormsAndCutTowardZero) {
    const struct {
        const char* text;
        std::optional<int> number;
    } cases[] = {
        {"12.9", 12},
        {"-3", -3},
        {" 1e2 ", 100},
        {"+7", 7},
        {"-0.9", 0},
        {".5", 0},
        {"5.", 5},
        {"-12.9", -12},
        {"\u00a015\u3000", 15},
        {"1E3", 1000},
        {"2.5e-1", 0},
        {"1e10", intMax},
        {"-1e10", intMin},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {"0x1A", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"nan", std::nullopt},
        {"infinity", std::nullopt},
        {"1e", std::nullopt},
        {"1,5", std::nullopt},
        {"+-1", std::nullopt},
        {"++1", std::nullopt},
        {"1 2", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingsNumbers::wholeNumber(c.text), c.number) << '"' << c.text << '"';
    }
}

// Empty text means no value and is not an error. Fractions and exponents are refused here, though
// a number with too many digits is still held at the largest int.
TEST(SettingsNumbersTest, IntegersAreWholeNumbersOrAFormatError) {
    EXPECT_EQ(SettingsNumbers::integer("", "socketTimeout"), std::nullopt);
    EXPECT_EQ(SettingsNumbers::integer(" 15 ", "socketTimeout"), 15);
    EXPECT_EQ(SettingsNumbers::integer("-4", "socketTimeout"), -4);
    EXPECT_EQ(SettingsNumbers::integer("99999999999999999999999", "socketTimeout"), intMax);
    for (const char* text : {"1.5", "1e2", "abc", "-", "0x10"}) {
        try {
            SettingsNumbers::integer(text, "socketTimeout");
            ADD_FAILURE() << text;
        } catch (const FormatError& error) {
            EXPECT_STREQ(error.what(), "socketTimeout is not a whole number");
        }
    }
}

// A leading zero is allowed, so "08080" is 8080. The twenty-digit text must be refused and not
// wrap round into the range.
TEST(SettingsNumbersTest, PortsRunFromOneTo65535) {
    const struct {
        const char* text;
        std::optional<int> port;
    } cases[] = {
        {"10810", 10810},
        {"08080", 8080},
        {" 1 ", 1},
        {"65535", 65535},
        {"0", std::nullopt},
        {"65536", std::nullopt},
        {"-80", std::nullopt},
        {"", std::nullopt},
        {"80.0", std::nullopt},
        {"http", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingsNumbers::port(c.text), c.port) << '"' << c.text << '"';
    }
}

}  // namespace
