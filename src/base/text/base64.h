#pragma once

// Base64 as links and the cipher speak it. Encoding uses the standard alphabet with padding.
// Decoding is strict: the standard and the URL-safe alphabet alike (also mixed), a length that is
// a multiple of four, at most two "=" and only at the end; no white space or other characters.
// (QByteArray::fromBase64 skips characters it does not know, which would read garbage as data.)

#include <optional>
#include <string>
#include <string_view>

namespace Base64 {

std::string encode(std::string_view bytes);

// The decoded bytes, or nothing when the text is no such base64.
std::optional<std::string> tryDecode(std::string_view text);
// The same, failing with a FormatError (that never quotes the text).
std::string decode(std::string_view text);

}  // namespace Base64
