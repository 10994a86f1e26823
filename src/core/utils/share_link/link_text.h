#pragma once

// Small text operations of link parsing, on UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace LinkText {

// Without leading and trailing white space: ASCII white space and the Unicode space characters
// (no-break space, the U+2000 spaces, line and paragraph separators, ideographic space, BOM).
std::string_view trim(std::string_view text);
// Lower case; ASCII directly, other letters by Unicode's full case mapping.
std::string toLower(std::string_view text);

// Percent escapes decoded (and "+" read as a space when `plusAsSpace`); nothing when an escape is
// malformed or the result is no valid UTF-8.
std::optional<std::string> percentDecode(std::string_view text, bool plusAsSpace = false);
// The decoded text, or the text itself when it cannot be decoded.
std::string safeDecodeComponent(std::string_view text);

// The text with every occurrence of `part` taken out, left to right in one pass (what the two
// halves of a removed occurrence form is not looked at again).
std::string removeAll(std::string_view text, std::string_view part);

// Every "%" that does not start an escape of two hexadecimal digits written as "%25".
std::string fixInvalidPercentEncoding(std::string_view text);
// Whether fixInvalidPercentEncoding would change the text.
bool hasInvalidPercentEncoding(std::string_view text);

// The trimmed text padded with "=" to a multiple of four, decoded as base64 (either alphabet)
// and UTF-8; nothing for an empty text or when either step fails.
std::optional<std::string> tryBase64Decode(std::string_view text);

// A name taken from a link (a scheme, a plugin) quoted for an error message: at most 32 bytes,
// every byte that is no printable ASCII shown as "?".
std::string quotedName(std::string_view name);

}  // namespace LinkText
