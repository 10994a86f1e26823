#include "base/json/json_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::string libraryText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

TEST(JsonWriter, WritesWhatTheLibraryWrites) {
    std::string allControls;
    for (char c = 1; c < 0x20; ++c) {
        allControls += c;
    }
    const Json values[] = {
        Json(nullptr),
        Json(true),
        Json(-42),
        Json(18446744073709551615u),
        Json(3.25),
        Json(1e300),
        Json(0.1),
        Json(""),
        Json(allControls + std::string(1, '\0') + "\x7f\"\\/"),
        Json("\xc3\xa9 \xf0\x9f\x9a\x80 \xe2\x80\xa8 \xd8\xb3\xd8\xb1\xd9\x88\xd8\xb1"),
        // Broken UTF-8: stray continuation, overlong, surrogate, beyond U+10FFFF, cut short.
        Json("a\x80z"),
        Json("\xc0\xaf"),
        Json("\xed\xa0\x80"),
        Json("\xf4\x90\x80\x80"),
        Json("ok\xe2\x82"),
        Json::array(),
        Json::object(),
        Json::parse(R"({"a":[1,{"b":{},"c":[[]]}],"d\n":"\u0001","":null})"),
        Json::array({Json::array({1, 2}), Json::object({{"x", Json::array()}}), "s"}),
    };
    for (const Json& value : values) {
        EXPECT_EQ(JsonWriter::compact(value), libraryText(value)) << libraryText(value);
    }
    std::string out = "prefix";
    JsonWriter::appendString(out, "a\"b");
    EXPECT_EQ(out, "prefix\"a\\\"b\"");
}

TEST(JsonWriter, WritesAnyDepthWithoutRecursion) {
    constexpr std::size_t depth = 200'000;
    Json root = Json::array();
    Json* innermost = &root;
    std::string opening = "[";
    std::string closing = "]";
    for (std::size_t i = 1; i < depth; ++i) {
        if (innermost->is_array()) {
            innermost->push_back(Json::object());
            innermost = &innermost->back();
            opening += "{";
            closing += "}";
        } else {
            innermost = &((*innermost)["k"] = Json::array());
            opening += "\"k\":[";
            closing += "]";
        }
    }
    std::reverse(closing.begin(), closing.end());
    EXPECT_EQ(JsonWriter::compact(root), opening + closing);
}
