#pragma once

// The largest outside texts the import reads. Real ones stay far below: a share link is a few
// hundred bytes (a VMess link with a long remark a few KiB), an own subscription link carries its
// servers' links one a line, and a pasted text or subscription body holds up to a few thousand
// links. Anything longer is refused before any work on it.

#include <cstddef>
#include <string_view>

#include "base/errors/errors.h"

namespace InputLimits {

// A text over its limit: a FormatError like every other text of the wrong form, told apart so
// that the user can be told why.
class TooLongError final : public FormatError {
public:
    using FormatError::FormatError;
};

inline constexpr std::size_t shareLinkBytes = 64 * 1024;
inline constexpr std::size_t ownLinkBytes = 4 * 1024 * 1024;
inline constexpr std::size_t pastedTextBytes = 16 * 1024 * 1024;

// TooLongError "<what> is longer than <maxBytes> bytes" for a longer text.
void requireAtMost(std::string_view text, std::size_t maxBytes, std::string_view what);

}  // namespace InputLimits
