#pragma once

// Reading JSON all or nothing. Records read from outside services use these: a missing required
// key or a value of another kind throws, naming the key (never the value), and the whole read
// fails. Record JSON is nlohmann::ordered_json because the key order of every written form is
// fixed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace StrictJson {

// The object of a JSON text; FormatError when the text is no JSON, TypeError when it is no object.
Json parseObject(std::string_view text);

// The member, present and not null; FormatError when missing or null. TypeError when `object`
// is not an object.
const Json& require(const Json& object, std::string_view key);
// The member, or nothing when absent or null.
const Json* find(const Json& object, std::string_view key);

std::string requireString(const Json& object, std::string_view key);
// Integral numbers only: not true/false, not 3.5, not "3".
std::int64_t requireInt(const Json& object, std::string_view key);
// Any number, its fraction dropped toward zero (3.9 gives 3); not true/false, not "3".
std::int64_t requireNumberAsInt(const Json& object, std::string_view key);
double requireDouble(const Json& object, std::string_view key);
bool requireBool(const Json& object, std::string_view key);
const Json& requireObject(const Json& object, std::string_view key);
const Json& requireArray(const Json& object, std::string_view key);

// Absent or null gives nothing; a value of another kind still throws.
std::optional<std::string> optionalString(const Json& object, std::string_view key);
std::optional<std::int64_t> optionalInt(const Json& object, std::string_view key);
std::optional<std::int64_t> optionalNumberAsInt(const Json& object, std::string_view key);
std::optional<double> optionalDouble(const Json& object, std::string_view key);
std::optional<bool> optionalBool(const Json& object, std::string_view key);

// The same tests on a value itself (an array element, say); `what` names it in the error.
std::string asString(const Json& value, std::string_view what);
std::int64_t asInt(const Json& value, std::string_view what);
std::int64_t asNumberAsInt(const Json& value, std::string_view what);
double asDouble(const Json& value, std::string_view what);
bool asBool(const Json& value, std::string_view what);

}  // namespace StrictJson
