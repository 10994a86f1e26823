#pragma once

#include <string>
#include <string_view>

#include "base/json/strict_json.h"

// Payloads of the web-socket records travel as base64 (standard alphabet, padded) of the UTF-8
// bytes of a JSON text.
namespace EncodedJson {

std::string encode(const Json& value);
std::string encodeText(std::string_view text);
// The UTF-8 text inside; FormatError when the base64 or the UTF-8 is malformed.
std::string decodeText(std::string_view base64);
// The JSON object inside; FormatError/TypeError as StrictJson::parseObject.
Json decodeObject(std::string_view base64);

}  // namespace EncodedJson
