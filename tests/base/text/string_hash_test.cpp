#include "base/text/string_hash.h"

#include <gtest/gtest.h>

TEST(StringHash, RunsOverUtf16CodeUnits) {
    struct Case {
        std::string text;
        std::string hash;
    } cases[] = {
        {"abc", "756227931"},     {"", "1"},  // 0 is never given
        {"a", "170824770"},       {"example.com", "653337002"},
        {"Ünïcode", "158427838"},  // one unit per character, not one per UTF-8 byte
        {"😀", "472421242"},        // a surrogate pair: two units
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stringHashText(c.text), c.hash) << c.text;
        EXPECT_LT(stringHash(c.text), 1u << 30) << c.text;
    }
}
