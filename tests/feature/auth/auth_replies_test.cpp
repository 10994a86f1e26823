/*
 * Feeds literal bodies to the AuthReplies parsers, without a server or a notifier. The two sides
 * differ in strictness: requestErrorText answers with no text when it finds nothing usable, while
 * parseAuthResponse and parseUpdatedUser throw TypeError for values of the wrong kind.
 */
#include "feature/auth/auth_replies.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"

namespace {

// "msg" is looked at before "message" and "error". A null counts as absent and lets the search go
// on. A blank text gives none, yet a text with content keeps its outer blanks.
TEST(AuthReplies, ErrorTextTakesTheFirstPresentKeyWhenItIsAText) {
    const struct {
        const char* body;
        const char* text;  // null: none, the form says the request failed in its own words
    } cases[] = {
        {R"({"msg":"Invalid login credentials"})", "Invalid login credentials"},
        {R"({"message":"  kept with its blanks  "})", "  kept with its blanks  "},
        {R"({"error":"invalid_grant"})", "invalid_grant"},
        // A present value of another kind stops the search.
        {R"({"msg":42,"message":"never shown"})", nullptr},
        {R"({"msg":{"a":1},"error":"never shown"})", nullptr},
        {R"({"error":"   "})", nullptr},
        {R"({"msg":""})", nullptr},
        {R"({"msg":null,"message":"after a null"})", "after a null"},
        {R"({"other":"x"})", nullptr},
        {R"(["msg"])", nullptr},
        {"<html>502</html>", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // Converted by hand, because building a std::string from a null pointer is undefined.
        const std::optional<std::string> expected =
            c.text ? std::optional<std::string>(c.text) : std::nullopt;
        EXPECT_EQ(AuthReplies::requestErrorText(c.body), expected) << c.body;
    }
}

// The user is read from "user", or from the body itself when that key is missing. Expected values
// stand in the order email, username, country, picture address, then access and refresh token. A
// missing email becomes "", other missing values stay unset.
TEST(AuthReplies, UserComesFromUserMetadataElseData) {
    const struct {
        const char* body;
        AuthResponse expected;
    } cases[] = {
        {R"({"access_token":"a","refresh_token":"r","user":{"email":"u@x.io",
            "user_metadata":{"username":"neo","country":"ir","avatar_url":"https://p/x.png"}}})",
         {{"u@x.io", "neo", "ir", "https://p/x.png"}, "a", "r"}},
        {R"({"email":"u@x.io","data":{"username":"neo","country":"de"}})",
         {{"u@x.io", "neo", "de", std::nullopt}, std::nullopt, std::nullopt}},
        // Metadata wins over data; values that are not texts are written as JSON text.
        {R"({"user":{"email":7,"user_metadata":{"username":5},"data":{"username":"x"}}})",
         {{"7", "5", std::nullopt, std::nullopt}, std::nullopt, std::nullopt}},
        {R"({"user":{}})", {{"", std::nullopt, std::nullopt, std::nullopt}, {}, {}}},
        // A body that is no object gives an empty user and no tokens.
        {R"("just text")", {}},
        {"not json", {}},
    };
    for (const auto& c : cases) {
        const AuthResponse response = AuthReplies::parseAuthResponse(c.body);
        EXPECT_EQ(response.user, c.expected.user) << c.body;
        EXPECT_EQ(response.accessToken, c.expected.accessToken) << c.body;
        EXPECT_EQ(response.refreshToken, c.expected.refreshToken) << c.body;
    }
}

// Containers must be objects and tokens must be texts: an access token of 5 throws, although an
// email of 7 in the test above is taken as "7".
TEST(AuthReplies, ValuesOfTheWrongKindAreTypeErrors) {
    for (const char* body : {
             R"({"user":"x"})",
             R"({"user":{"user_metadata":[]}})",
             R"({"data":1})",
             R"({"access_token":5})",
             R"({"refresh_token":true})",
         }) {
        EXPECT_THROW(AuthReplies::parseAuthResponse(body), TypeError) << body;
    }
    // Stricter than parseAuthResponse, which turns a body such as "just text" into an empty user
    // instead of throwing.
    EXPECT_THROW(AuthReplies::parseUpdatedUser("[]"), TypeError);
    EXPECT_EQ(AuthReplies::parseUpdatedUser(R"({"email":"a@b","data":{"country":"fr"}})").country,
              "fr");
}

}  // namespace
