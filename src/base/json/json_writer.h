#pragma once

// Compact JSON text, byte for byte what the library's dump(-1) writes with invalid UTF-8
// replaced, but without recursion (a nested value of any depth is written with a stack of its
// own) and, for texts, without building a value first.

#include <string>
#include <string_view>

#include "base/json/strict_json.h"

namespace JsonWriter {

// Appends the text as a JSON string, quotes included.
void appendString(std::string& out, std::string_view text);
// Appends the value as compact JSON.
void appendCompact(std::string& out, const Json& value);
std::string compact(const Json& value);

}  // namespace JsonWriter
