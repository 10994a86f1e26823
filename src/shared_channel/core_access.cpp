#include "shared_channel/core_access.h"

#include <QRandomGenerator>

namespace {

constexpr std::string_view base64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string baseAddress(int port) {
    return "ws://localhost:" + std::to_string(port) + CoreAccess::socketPath;
}

}  // namespace

CoreAccess CoreAccess::generate() {
    std::string token(tokenLength, '\0');
    auto* random = QRandomGenerator::system();
    for (char& c : token) {
        // 64 divides 2^32, so the remainder is uniform.
        c = base64Alphabet[random->generate() % base64Alphabet.size()];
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
