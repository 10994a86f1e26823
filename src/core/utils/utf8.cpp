/*
 * Checks bytes for well-formed UTF-8 in one forward pass. The throwing check and the repair both
 * rest on that pass, so they agree on what counts as malformed.
 */
#include "core/utils/utf8.h"

#include <cstdint>
#include <cstring>

#include "base/errors/errors.h"
#include "base/text/utf16.h"
#include "base/text/utf8_sequence.h"

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        // Links and their bodies are mostly ASCII: eight bytes at a time while they are.
        std::uint64_t block = 0;
        // The size test keeps the eight-byte copy inside the view; a shorter tail is checked byte
        // by byte.
        if (bytes.size() - pos >= sizeof block) {
            std::memcpy(&block, bytes.data() + pos, sizeof block);
            // Non-ASCII bytes have their top bit set, so a zero result means eight ASCII bytes,
            // whatever the byte order.
            if ((block & 0x8080808080808080U) == 0) {
                pos += sizeof block;
                continue;
            }
        }
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = utf8SequenceLength(bytes, pos);
        if (length == 0) {
            return false;
        }
        pos += length;
    }
    return true;
}

void requireUtf8(std::string_view bytes, std::string_view what) {
    if (!isValidUtf8(bytes)) {
        throw FormatError(std::string(what) + " is not valid UTF-8");
    }
}

std::string toValidUtf8(std::string_view bytes) {
    if (isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    // Only malformed text takes the way through UTF-16, which does the replacing.
    return fromUtf16(toUtf16(bytes));
}
