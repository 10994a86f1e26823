/*
 * Checks a JSON reader with limits on nesting, members and bytes against the library's own reader,
 * and its two ways of reading against each other: tryParse builds a value tree, tryParseMembers
 * gives an object's members as texts. Three outcomes are kept apart: malformed text gives an empty
 * optional, a passed limit throws a FormatError naming it, and well-formed JSON that is no object
 * throws a TypeError where an object is asked for. Small builders make the deep and wide inputs.
 */
#include "base/json/bounded_json.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "base/json/json_writer.h"

namespace {

// A depth of 2 gives [[]], so the depth is exactly the number of levels open at once.
std::string deepArrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// A depth of 2 gives {"a":{"a":1}}; the innermost 1 is a plain value and adds no level.
std::string deepObjects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += R"({"a":)";
    }
    text += "1";
    return text + std::string(depth, '}');
}

// A count of 2 gives {"k0":0,"k1":1}. The keys are distinct, so the count is also the number of
// members, and there are no spaces, so a compact dump can be compared with the text itself.
std::string objectOfKeys(std::size_t count) {
    std::string text = "{";
    for (std::size_t i = 0; i < count; ++i) {
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}";
}

// Passes only on a FormatError with exactly this message. A returned empty optional fails as well,
// since it would mean that the text was taken for malformed instead of over a limit.
void expectFormatError(std::string_view text, const std::string& message,
                       const BoundedJson::Limits& limits = {}, bool asMembers = false) {
    try {
        if (asMembers) {
            (void)BoundedJson::tryParseMembers(text, limits);
        } else {
            (void)BoundedJson::tryParse(text, limits);
        }
        ADD_FAILURE() << "parsed";
    } catch (const FormatError& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

}  // namespace

TEST(BoundedJson, NestingBeyondTheLimitFailsNamingIt) {
    const std::string deeper = "JSON nesting is deeper than 64 levels";
    // So many levels could exhaust the stack of a reader that recursed without a bound, so the
    // limit has to stop the reading on the way down.
    expectFormatError(deepArrays(100'000), deeper);
    expectFormatError(deepObjects(100'000), deeper);
    expectFormatError(R"({"a":)" + deepArrays(100'000) + R"(,"b":1})", deeper);
    // The limit itself is allowed: 65 levels fail, the 64 below pass.
    expectFormatError(deepArrays(65), deeper);
    EXPECT_TRUE(BoundedJson::tryParse(deepArrays(64)));
    EXPECT_TRUE(BoundedJson::tryParse(deepObjects(64)));
    expectFormatError(deepArrays(3), "JSON nesting is deeper than 2 levels", {.maxDepth = 2});
}

TEST(BoundedJson, MembersAndSizeBeyondTheLimitsFailNamingThem) {
    expectFormatError(objectOfKeys(4), "JSON object has more than 3 members", {.maxMembers = 3});
    EXPECT_TRUE(BoundedJson::tryParse(objectOfKeys(3), {.maxMembers = 3}));
    // A repeated key is no new member.
    EXPECT_TRUE(BoundedJson::tryParse(R"({"a":1,"b":2,"a":3})", {.maxMembers = 2}));
    // The text has six bytes, the space included.
    expectFormatError("[1, 2]", "JSON text is longer than 5 bytes", {.maxBytes = 5});
    // Within the default limits a large object reads in linear time.
    const std::string many = objectOfKeys(100'000);
    const std::optional<Json> value = BoundedJson::tryParse(many);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->size(), 100'000u);
    EXPECT_EQ(value->dump(), many);
    // One member more than the object above, which filled the default limit exactly.
    expectFormatError(objectOfKeys(100'001), "JSON object has more than 100000 members");
}

// What the library's own reader gives, member order and repeated keys included, on both sides of
// the size where repeated keys are looked up through an index.
TEST(BoundedJson, ReadsWhatTheLibraryReads) {
    // Forty entries over 25 names: k0 to k14 come twice, k15 to k24 once. The k3 added after the
    // loop is its third value and changes it from a number to an object.
    std::string wideWithRepeats = "{";
    for (int i = 0; i < 40; ++i) {
        wideWithRepeats += "\"k" + std::to_string(i % 25) + "\":" + std::to_string(i) + ",";
    }
    wideWithRepeats += R"("k3":{"x":[1,{"y":null}],"x":true}})";
    const std::string texts[] = {
        R"({"b":1,"a":2,"b":3})",
        wideWithRepeats,
        R"([1,-2,3.5e10,18446744073709551615,-9223372036854775808,1e400,0.1])",
        R"("\u00e9\ud83d\ude80\n\u0000")",
        R"(  {"nested":{"list":[[],{},"",false,null]}}  )",
        "true",
        "{\"a\":1,}",
        "[1] x",
        "{\"a\" 1}",
        "// comment\n{}",
        "\"\xff\"",
        "",
        "[",
    };
    for (const std::string& text : texts) {
        // With exceptions switched off the library gives a discarded value for malformed text. It
        // decides which texts of the list are good, so the list needs no marks of its own.
        const Json expected = Json::parse(text, nullptr, false);
        const std::optional<Json> value = BoundedJson::tryParse(text);
        if (expected.is_discarded()) {
            EXPECT_FALSE(value) << text;
            // parse() has no empty result to give, so the same text must throw there.
            EXPECT_THROW((void)BoundedJson::parse(text), FormatError) << text;
            continue;
        }
        ASSERT_TRUE(value) << text;
        // Comparing the dumps also compares the order of the members.
        EXPECT_EQ(value->dump(), expected.dump()) << text;
        EXPECT_EQ(BoundedJson::parse(text), expected) << text;
    }
}

TEST(BoundedJson, ObjectsOfStrictJsonAreBoundedToo) {
    EXPECT_THROW(StrictJson::parseObject(R"({"a":)" + deepArrays(100'000) + "}"), FormatError);
    // Well-formed, so the complaint is about the type, not the format.
    EXPECT_THROW(StrictJson::parseObject("[]"), TypeError);
}

// Members read straight into texts are what the value tree gives: strings as they are, other
// values as their compact JSON, in the same order with the same repeated-key rule.
TEST(BoundedJson, MembersAsTextsMatchTheValueTree) {
    std::string wide = "{";
    for (int i = 0; i < 40; ++i) {
        // Every third entry is an array, the others are strings, so a repeated key can change its
        // kind: k0 is an array at 0 and the string "s" at 25, while k2 goes the other way at 2 and
        // 27.
        wide += "\"k" + std::to_string(i % 25) + "\":" + (i % 3 ? "\"s\"" : "[1,{\"x\":2}]") + ",";
    }
    wide += R"("last":-0.5})";
    const std::string objects[] = {
        R"({"add":"203.0.113.5","port":443,"aid":0,"tls":true,"v":null,"x":1.5e3,"u":18446744073709551615})",
        R"({"extra":{"a":[1,{"b":"\u00e9"}],"c":{}},"e":[],"ps":"\ud83d\ude80"})",
        R"({"a":1,"b":2,"a":{"n":[3]}})",
        wide,
        "{}",
    };
    for (const std::string& text : objects) {
        const std::optional<BoundedJson::Members> members = BoundedJson::tryParseMembers(text);
        ASSERT_TRUE(members) << text;
        BoundedJson::Members expected;
        const Json tree = BoundedJson::parse(text);
        // The expected list is built from the tree: a string goes in without quotes or escapes,
        // and a number such as 443 becomes the text 443.
        for (const auto& [key, value] : tree.items()) {
            expected.emplace_back(
                key, value.is_string() ? value.get<std::string>() : JsonWriter::compact(value));
        }
        EXPECT_EQ(*members, expected) << text;
    }
    EXPECT_FALSE(BoundedJson::tryParseMembers("{port:1}"));
    EXPECT_FALSE(BoundedJson::tryParseMembers("[1,2"));
    EXPECT_FALSE(BoundedJson::tryParseMembers(R"({"a":[1,2})"));
    // These two are complete JSON of another type and throw; the broken array "[1,2" above gives
    // an empty optional, as its syntax fails first.
    EXPECT_THROW(BoundedJson::tryParseMembers("[1,2]"), TypeError);
    EXPECT_THROW(BoundedJson::tryParseMembers(R"("text")"), TypeError);
    const std::string deeper = "JSON nesting is deeper than 64 levels";
    expectFormatError(R"({"a":)" + deepArrays(100'000) + "}", deeper, {}, true);
    // The nesting limit is met before the text proves to be no object, so this is no TypeError.
    expectFormatError(deepArrays(100'000), deeper, {}, true);
    // The outer object is a level too: 1 + 64 is over the limit, while the 1 + 63 below just fits.
    expectFormatError(R"({"a":)" + deepArrays(64) + "}", deeper, {}, true);
    EXPECT_TRUE(BoundedJson::tryParseMembers(R"({"a":)" + deepArrays(63) + "}"));
    expectFormatError(objectOfKeys(4), "JSON object has more than 3 members", {.maxMembers = 3},
                      true);
}

// Flat objects take a quicker way than nested ones; on each side of where one way hands over to
// the other, the members are still those of the value tree, and what is no JSON stays refused.
TEST(BoundedJson, FlatObjectsGiveTheMembersOfTheValueTree) {
    // All values are strings until the end, where k0, already given "v0" and "v25", becomes the
    // literal false. The last value must win, also when its kind changes.
    std::string repeated = "{";
    for (int i = 0; i < 40; ++i) {
        repeated += "\"k" + std::to_string(i % 25) + "\":\"v" + std::to_string(i) + "\",";
    }
    repeated += R"("k0":false})";
    // Good and bad texts share one list, and the tree reader decides which is which. The last text
    // is given its length of 8 so that the zero byte after the seven characters of JSON belongs to
    // it.
    const std::string texts[] = {
        R"({"a":"x\"y\\z\/\b\f\n\r\t","b":"\u00E9\uD83D\uDE80\u0000\u007f","\u0041":""})",
        "{\"raw\":\"\xc3\xa9\xf0\x9f\x9a\x80\xe2\x80\xa8\x7f\"}",
        R"({"i":0,"n":-12,"big":123456789012345678,"bigger":-1234567890123456789})",
        R"({"u":12345678901234567890,"z":-0,"f":1.0,"e":1e2,"E":-2E-2})",
        R"({"t":true,"f":false,"n":null})",
        " \t\r\n{ \"a\" : 1 ,\n\"b\"\t:\"x\" } \r\n",
        "\xef\xbb\xbf{\"bom\":1}",
        repeated,
        R"({"a":1,"b":{"c":2},"a":"last"})",
        // No JSON: each refused by one way or both.
        R"({"a":1,})",
        R"({"a":1}x)",
        R"({"a":01})",
        R"({"a":-})",
        R"({"a":+1})",
        R"({"a":1.})",
        R"({"a":tru})",
        R"({"a":nul})",
        R"({"a":1 "b":2})",
        R"({"a":1,"b"})",
        R"({,})",
        R"({"a")",
        R"({"a":"abc)",
        "{\"a\":\"\x01\"}",
        "{\"a\":\"\xc0\xaf\"}",
        "{\"a\":\"\xed\xa0\x80\"}",
        "{\"a\":\"\xf4\x90\x80\x80\"}",
        "{\"a\":\"\xe2\x80\"}",
        R"({"a":"\uD800"})",
        R"({"a":"\uDC00"})",
        R"({"a":"\uD800\u0041"})",
        R"({"a":"\u12"})",
        R"({"a":"\x"})",
        std::string("{\"a\":1}\0", 8),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::optional<Json> tree = BoundedJson::tryParse(text);
        if (!tree) {
            // Refusal must be an empty optional here; an exception would fail the test.
            EXPECT_FALSE(BoundedJson::tryParseMembers(text));
            continue;
        }
        // A text of another type would make tryParseMembers throw instead of giving members to
        // compare.
        ASSERT_TRUE(tree->is_object());
        BoundedJson::Members expected;
        for (const auto& [key, value] : tree->items()) {
            expected.emplace_back(
                key, value.is_string() ? value.get<std::string>() : JsonWriter::compact(value));
        }
        const std::optional<BoundedJson::Members> members = BoundedJson::tryParseMembers(text);
        ASSERT_TRUE(members);
        EXPECT_EQ(*members, expected);
    }
    // Three entries but two names fit a limit of two; the third name in the next text does not.
    EXPECT_TRUE(BoundedJson::tryParseMembers(R"({"a":1,"b":2,"a":3})", {.maxMembers = 2}));
    expectFormatError(R"({"a":1,"b":2,"c":3})", "JSON object has more than 2 members",
                      {.maxMembers = 2}, true);
}
