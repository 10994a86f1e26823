/*
 * Checks an ordered text map and its JSON form, including how it treats duplicates, escapes and
 * broken bytes.
 */
#include "core/model/specification_map.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"

TEST(SpecificationMap, FirstOneWinsAndSetReplacesInPlace) {
    SpecificationMap map;
    EXPECT_TRUE(map.insertIfAbsent("type", "http"));
    EXPECT_TRUE(map.insertIfAbsent("address", "h"));
    // The refused insert leaves http in place. The later set() changes it to grpc but keeps it
    // first, while the new protocol key goes last.
    EXPECT_FALSE(map.insertIfAbsent("type", "none"));
    map.set("type", "grpc");
    map.set("protocol", "vless");
    EXPECT_EQ(map.toJsonText(), R"({"type":"grpc","address":"h","protocol":"vless"})");
    EXPECT_EQ(map.value("missing"), "");
    EXPECT_EQ(map.find("missing"), nullptr);
}

TEST(SpecificationMap, JsonTextEscapesAndReadsBack) {
    const SpecificationMap map{{"ps", "a \"b\"\n\\ \xd8\xa8 \x01"}, {"path", "/x?y=1"}};
    const std::string text = map.toJsonText();
    // Valid UTF-8 and the slash stay as they are; only the quote, backslash and control characters
    // are escaped.
    EXPECT_EQ(text, "{\"ps\":\"a \\\"b\\\"\\n\\\\ \xd8\xa8 \\u0001\",\"path\":\"/x?y=1\"}");
    EXPECT_EQ(SpecificationMap::fromJsonText(text), map);
    // Complete JSON that is no object is a type error, text cut short a format error.
    EXPECT_THROW(SpecificationMap::fromJsonText("\"text\""), TypeError);
    EXPECT_THROW(SpecificationMap::fromJsonText("{\"a\":"), FormatError);
}

TEST(SpecificationMap, InvalidUtf8NeverMakesTheJsonTextFail) {
    const SpecificationMap map{{"ps", "bad \xff byte"}};
    // The stray byte becomes U+FFFD, written as EF BF BD.
    EXPECT_EQ(map.toJsonText(), "{\"ps\":\"bad \xef\xbf\xbd byte\"}");
}
