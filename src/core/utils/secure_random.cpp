/*
 * Fills the buffer through RAND_bytes in chunks, because its length parameter is an int and a span
 * can be longer than INT_MAX.
 */
#include "core/utils/secure_random.h"

#include <climits>

#include <openssl/rand.h>

#include "base/errors/errors.h"

void secureRandomBytes(std::span<unsigned char> out) {
    while (!out.empty()) {
        const std::size_t chunk = std::min<std::size_t>(out.size(), INT_MAX);
        if (RAND_bytes(out.data(), static_cast<int>(chunk)) != 1) {
            throw StateError("The secure random generator failed");
        }
        out = out.subspan(chunk);
    }
}
