// The text half of the import on its own: the size limit at its entry, and what the field takes.

#include <gtest/gtest.h>

#include <functional>

#include "base/errors/errors.h"
#include "core/utils/share_link/input_limits.h"
#include "feature/add_server/base64_shapes.h"
#include "feature/add_server/import_text.h"

namespace {

// A link padded with blanks to `size` bytes, which neither function decodes: both return it as
// it is.
std::string linkTextOf(std::size_t size) {
    std::string text = "vless://7f3c1c5e-1d2b-4c3a-9e8f-0a1b2c3d4e5f@10.0.0.1:443#a\n";
    text.resize(size, ' ');
    return text;
}

}  // namespace

TEST(ImportText, PastedTextAndListBodyAreRefusedOverTheLimitBeforeAnyWork) {
    const struct {
        const char* name;
        std::function<std::string(std::string_view)> decode;
        std::string refusal;
    } cases[] = {
        {"pasted", ImportText::decodePasted, "Pasted text is longer than 16777216 bytes"},
        {"list", ImportText::decodeList, "Subscription body is longer than 16777216 bytes"},
    };
    const std::string atLimit = linkTextOf(InputLimits::pastedTextBytes);
    // Base64 as a whole, so that a decode which ran first would return a shorter text.
    const std::string overLimit(InputLimits::pastedTextBytes + 4, 'A');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.decode(atLimit), atLimit);
        try {
            (void)c.decode(overLimit);
            ADD_FAILURE() << "decoded";
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()), c.refusal);
        }
    }
}

// The field takes links in every shape of base64 that tools write, and an address after blank
// lines; white space alone, or base64 of anything but links, it refuses.
TEST(ImportText, FieldTakesEveryBase64ShapeOfLinks) {
    for (const auto& shape : base64Shapes(base64ShapesList())) {
        SCOPED_TRACE(shape.name);
        EXPECT_TRUE(ImportText::isAcceptable(shape.text));
        EXPECT_EQ(ImportText::links(ImportText::decodePasted(shape.text)).size(), 3u);
    }
    EXPECT_TRUE(ImportText::isAcceptable("\r\n  https://lists.example/servers\n"));
    EXPECT_TRUE(ImportText::isAcceptable(Base64::encode("https://lists.example/servers") + "\n"));
    for (const auto& body : bodiesWithoutLinks()) {
        SCOPED_TRACE(body.name);
        EXPECT_FALSE(ImportText::isAcceptable(body.text));
    }
}
