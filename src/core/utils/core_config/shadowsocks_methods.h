#pragma once

#include <array>
#include <string_view>

// The Shadowsocks ciphers a server may name, by their wire text. Whether the running core can use
// one is the core host's question; a text outside this list is no cipher at all.
namespace ShadowsocksMethods {

inline constexpr std::array<std::string_view, 11> all{
    "aes-256-gcm",
    "aes-128-gcm",
    "chacha20-poly1305",
    "chacha20-ietf-poly1305",
    "xchacha20-poly1305",
    "xchacha20-ietf-poly1305",
    "none",
    "plain",
    "2022-blake3-aes-128-gcm",
    "2022-blake3-aes-256-gcm",
    "2022-blake3-chacha20-poly1305",
};

constexpr bool contains(std::string_view method) {
    for (std::string_view known : all) {
        if (known == method) {
            return true;
        }
    }
    return false;
}

}  // namespace ShadowsocksMethods
