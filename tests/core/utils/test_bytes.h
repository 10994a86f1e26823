#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/utils/secure_random.h"

inline std::string fromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return bytes;
}

// A random source that hands out the given bytes, repeated as often as asked.
inline RandomBytes fixedBytes(std::string bytes) {
    return [bytes = std::move(bytes)](std::span<unsigned char> out) {
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = static_cast<unsigned char>(bytes[i % bytes.size()]);
        }
    };
}
