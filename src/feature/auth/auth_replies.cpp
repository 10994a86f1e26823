/*
 * Turns reply bodies of the account service into users, tokens and error words. Each entry point
 * for a body first goes through objectOf, then decides for itself what a body without a JSON
 * object means: an empty response, an exception or no words. Users are read by parseUser, from the
 * nested "user" object when there is one and otherwise from the body itself.
 */
#include "feature/auth/auth_replies.h"

#include <algorithm>
#include <optional>

#include "base/errors/errors.h"
#include "base/logging/logger.h"

namespace AuthReplies {
namespace {

std::optional<Json> objectOf(std::string_view body) {
    try {
        return StrictJson::parseObject(body);
    } catch (const FormatError&) {
        return std::nullopt;
    } catch (const TypeError&) {
        return std::nullopt;
    }
}

// A member that must be an object when present; null counts as absent.
const Json* optionalObject(const Json& object, std::string_view key) {
    const Json* value = StrictJson::find(object, key);
    if (value != nullptr && !value->is_object()) {
        throw TypeError("\"" + std::string(key) + "\" is not an object");
    }
    return value;
}

// A value that is not a string is kept as its JSON text instead of being refused: "username": 42
// gives "42".
std::optional<std::string> textOf(const Json& object, std::string_view key) {
    const Json* value = StrictJson::find(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return value->is_string() ? value->get<std::string>() : value->dump();
}

// The result refers into body, so it is valid only as long as body lives.
const Json& userObjectOf(const Json& body) {
    const Json* user = optionalObject(body, "user");
    return user != nullptr ? *user : body;
}

// The body may hold tokens or a password echoed back: only its length is logged.
void logUnexpected(std::string_view body) {
    Logger::get("AuthRepository")
        .warning("Unexpected auth response: no JSON object, " + std::to_string(body.size()) +
                 " bytes");
}

}  // namespace

AuthUser parseUser(const Json& object) {
    static const Json empty = Json::object();
    // The first object found is used alone, the two are not merged: with a "user_metadata" that
    // lacks "country", a country under "data" is ignored.
    const Json* metadata = optionalObject(object, "user_metadata");
    if (metadata == nullptr) {
        metadata = optionalObject(object, "data");
    }
    if (metadata == nullptr) {
        metadata = &empty;
    }
    return AuthUser{
        .email = textOf(object, "email").value_or(std::string()),
        .username = textOf(*metadata, "username"),
        .country = textOf(*metadata, "country"),
        .avatarUrl = textOf(*metadata, "avatar_url"),
    };
}

AuthResponse parseAuthResponse(std::string_view body) {
    const std::optional<Json> object = objectOf(body);
    if (!object) {
        logUnexpected(body);
        // Has no access token, which login and refresh in AuthNotifier treat as a failure.
        return AuthResponse{};
    }
    return AuthResponse{
        .user = parseUser(userObjectOf(*object)),
        .accessToken = StrictJson::optionalString(*object, "access_token"),
        .refreshToken = StrictJson::optionalString(*object, "refresh_token"),
    };
}

AuthUser parseUpdatedUser(std::string_view body) {
    const std::optional<Json> object = objectOf(body);
    // An empty user must not be returned here, as AuthNotifier would store it over the real
    // profile.
    if (!object) {
        throw TypeError("the profile reply is not an object");
    }
    return parseUser(userObjectOf(*object));
}

std::optional<std::string> requestErrorText(std::string_view body) {
    const std::optional<Json> object = objectOf(body);
    if (!object) {
        return std::nullopt;
    }
    for (const char* key : {"msg", "message", "error"}) {
        const Json* value = StrictJson::find(*object, key);
        if (value == nullptr) {
            continue;
        }
        if (!value->is_string()) {
            // A present key of another kind ends the search: {"msg": 5, "message": "Taken"} gives
            // no words.
            break;
        }
        const auto& text = value->get_ref<const std::string&>();
        // Blank means spaces and the characters from tab to carriage return. An empty text counts
        // as blank too, since all_of is true for an empty range.
        const bool blank = std::all_of(text.begin(), text.end(), [](unsigned char c) {
            return c == ' ' || (c >= '\t' && c <= '\r');
        });
        return blank ? std::nullopt : std::optional(text);
    }
    return std::nullopt;
}

}  // namespace AuthReplies
