/*
 * Compares the byte count alone, so the check costs the same at every length; a text of exactly
 * maxBytes passes.
 */
#include "core/utils/share_link/input_limits.h"

#include <string>

#include "base/errors/errors.h"

namespace InputLimits {

void requireAtMost(std::string_view text, std::size_t maxBytes, std::string_view what) {
    if (text.size() > maxBytes) {
        throw TooLongError(std::string(what) + " is longer than " + std::to_string(maxBytes) +
                           " bytes");
    }
}

}  // namespace InputLimits
