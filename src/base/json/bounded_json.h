#pragma once

// Reading JSON that comes from outside (links, records, replies, frames, files) within limits.
// The library's reader builds any depth and checks every new object key against all before it,
// so a deeply nested text overflows the stack when the value is later copied or written, and an
// object of many keys takes quadratic time. Every outside text goes through here instead
// (StrictJson::parseObject does).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/strict_json.h"

namespace BoundedJson {

struct Limits {
    std::size_t maxBytes = 16 * 1024 * 1024;  // the HTTP client's default body cap
    std::size_t maxDepth = 64;                // arrays and objects inside each other
    std::size_t maxMembers = 100'000;         // members of one object
};

// The JSON value of the text; nothing when the text is no JSON. FormatError naming the limit when
// the text is over one of them.
std::optional<Json> tryParse(std::string_view text, const Limits& limits = {});
// The same, with FormatError "Text is not valid JSON" for text that is no JSON.
Json parse(std::string_view text, const Limits& limits = {});

using Members = std::vector<std::pair<std::string, std::string>>;

// The members of a JSON object in their order, each value as text: a string as it is, any other
// value as its compact JSON (JsonWriter). A repeated key keeps its first place and its last
// value. Only nested member values are built as values, so a flat object reads fast. Nothing
// when the text is no JSON; TypeError "JSON text is not an object" for other JSON; FormatError
// over a limit.
std::optional<Members> tryParseMembers(std::string_view text, const Limits& limits = {});

}  // namespace BoundedJson
