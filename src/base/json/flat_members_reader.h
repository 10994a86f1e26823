#pragma once

// The quick way through BoundedJson::tryParseMembers for what nearly every outside object is: one
// flat object of strings, whole numbers, true, false and null (a share link's body, a stored
// specification). It reads the text in one pass straight into the member texts, where the
// library's reader handles every character several times. Anything else (a nested value, a
// fraction or exponent, a very long number, a syntax error, a text over the member limit) it
// leaves to the general reader, which then decides, so that both ways give the same members for
// every text.

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/json/bounded_json.h"

namespace FlatMembersReader {

// The members as BoundedJson::tryParseMembers gives them, or nothing when the text is not such a
// flat object with at most `maxMembers` members.
std::optional<BoundedJson::Members> tryRead(std::string_view text, std::size_t maxMembers);

}  // namespace FlatMembersReader
