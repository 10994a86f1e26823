#include "base/json/strict_json.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"

using namespace StrictJson;

TEST(StrictJson, RequiredValuesOfTheRightKind) {
    const Json o =
        Json::parse(R"({"s":"x","i":3,"u":18446744073709551615,"f":3.9,"n":-2.7,"b":true,"z":null,
                                   "o":{},"a":[]})");
    EXPECT_EQ(requireString(o, "s"), "x");
    EXPECT_EQ(requireInt(o, "i"), 3);
    EXPECT_EQ(requireNumberAsInt(o, "f"), 3);
    EXPECT_EQ(requireNumberAsInt(o, "n"), -2);
    EXPECT_EQ(requireNumberAsInt(o, "i"), 3);
    EXPECT_DOUBLE_EQ(requireDouble(o, "i"), 3.0);
    EXPECT_TRUE(requireBool(o, "b"));
    EXPECT_TRUE(requireObject(o, "o").empty());
    EXPECT_TRUE(requireArray(o, "a").empty());
    EXPECT_THROW(requireInt(o, "u"), RangeError);
}

TEST(StrictJson, WrongKindsAndMissingKeysFailNamingTheKeyNotTheValue) {
    const Json o =
        Json::parse(R"({"port":"443","flag":1,"count":true,"frac":3.5,"gone":null,"secret":5})");
    struct Case {
        std::function<void()> read;
        std::string message;
    } cases[] = {
        {[&] { requireInt(o, "port"); }, "Key \"port\" is not an integer"},
        {[&] { requireInt(o, "count"); }, "Key \"count\" is not an integer"},  // true is no integer
        {[&] { requireInt(o, "frac"); }, "Key \"frac\" is not an integer"},
        {[&] { requireNumberAsInt(o, "count"); }, "Key \"count\" is not a number"},
        {[&] { requireBool(o, "flag"); }, "Key \"flag\" is not true or false"},
        {[&] { requireString(o, "secret"); }, "Key \"secret\" is not a text"},
        {[&] { requireString(o, "gone"); }, "Missing key \"gone\""},
        {[&] { requireString(o, "absent"); }, "Missing key \"absent\""},
        {[&] { requireString(Json::array(), "x"); }, "JSON value is not an object"},
    };
    for (const auto& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << "no error for: " << c.message;
        } catch (const AppError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(std::string(e.what()).find("443"), std::string::npos);
        }
    }
}

TEST(StrictJson, OptionalValues) {
    const Json o = Json::parse(R"({"a":null,"b":"t","c":"1"})");
    EXPECT_FALSE(optionalString(o, "a").has_value());
    EXPECT_FALSE(optionalString(o, "missing").has_value());
    EXPECT_EQ(optionalString(o, "b"), "t");
    EXPECT_THROW(optionalInt(o, "c"), TypeError);  // present but of another kind
    EXPECT_FALSE(optionalBool(o, "a").has_value());
}

TEST(StrictJson, ParseObject) {
    EXPECT_EQ(parseObject(R"({"k":1})")["k"], 1);
    EXPECT_THROW(parseObject("{"), FormatError);
    EXPECT_THROW(parseObject("[1]"), TypeError);
    EXPECT_THROW(parseObject(""), FormatError);
}

TEST(StrictJson, OrderedJsonKeepsInsertionOrder) {
    Json o;
    o["zeta"] = 1;
    o["alpha"] = nullptr;
    EXPECT_EQ(o.dump(), R"({"zeta":1,"alpha":null})");
}
