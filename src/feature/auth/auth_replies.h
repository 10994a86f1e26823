#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json/strict_json.h"
#include "feature/auth/auth_user.h"

// Reading the account service's replies. Values of the wrong kind under "user",
// "user_metadata", "data", "access_token" or "refresh_token" throw TypeError.
namespace AuthReplies {

// A body that is no JSON object gives a user with an empty e-mail and no tokens.
AuthResponse parseAuthResponse(std::string_view body);
// The user of an object: the e-mail from the object, the other fields from "user_metadata",
// else "data".
AuthUser parseUser(const Json& object);
// The reply of a profile update: the user under "user", else the whole body; TypeError when the
// body is no object.
AuthUser parseUpdatedUser(std::string_view body);
// The service's words for a failed request with this error body: its "msg", else "message", else
// "error" (the first key present decides) when it is a text that is not blank, as received;
// otherwise none.
std::optional<std::string> requestErrorText(std::string_view body);

}  // namespace AuthReplies
