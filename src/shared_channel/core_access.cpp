#include "shared_channel/core_access.h"

#include <array>

#include "core/utils/secure_random.h"

namespace {

constexpr std::string_view base64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The host listens on the IPv4 loopback address only. A name would resolve to ::1 first on some
// systems, where any local program could listen on that port and be handed the token.
std::string baseAddress(int port) {
    return "ws://127.0.0.1:" + std::to_string(port) + CoreAccess::socketPath;
}

}  // namespace

CoreAccess CoreAccess::generate() {
    std::array<unsigned char, tokenLength> bytes{};
    secureRandomBytes(bytes);
    std::string token;
    token.reserve(tokenLength);
    for (unsigned char byte : bytes) {
        // 64 divides 256, so every letter is equally likely.
        token += base64Alphabet[byte % base64Alphabet.size()];
    }
    return CoreAccess{std::move(token)};
}

std::string CoreAccess::clientAddress(int port) const {
    return baseAddress(port) + "?token=" + token + "&name=" + clientName;
}

std::string CoreAccess::probeAddress(int port) {
    return baseAddress(port) + "?name=" + probeClientName;
}

std::string CoreAccess::loggableAddress(const std::string& address) {
    return address.substr(0, address.find('?'));
}
