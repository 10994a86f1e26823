#pragma once

// Base64 as links and the cipher speak it. Encoding uses the standard alphabet with padding.
// Decoding is strict: the standard and the URL-safe alphabet alike (also mixed), a length that is
// a multiple of four, at most two "=" and only at the end; no white space or other characters.
// (QByteArray::fromBase64 skips characters it does not know, which would read garbage as data.)
// A whole text that other tools wrote has a looser form of its own, below.

#include <optional>
#include <string>
#include <string_view>

namespace Base64 {

std::string encode(std::string_view bytes);

// The decoded bytes, or nothing when the text is no such base64.
std::optional<std::string> tryDecode(std::string_view text);
// The same, failing with a FormatError (that never quotes the text).
std::string decode(std::string_view text);

// A whole text as tools write a file or a list in base64 (`base64 FILE`, subscription servers):
// ASCII white space anywhere is skipped (lines wrapped at any width, LF or CRLF, blank lines,
// spaces and tabs), the "=" padding may be missing, and both alphabets count alike. Any other
// character, "=" before the last digit, more "=" than the last group lacks, or a last group of
// one digit makes it no such text. Base64 inside a link keeps the strict form above.
std::optional<std::string> tryDecodeLoose(std::string_view text);

}  // namespace Base64
