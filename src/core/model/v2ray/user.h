/*
 * Holds one user entry, shared by the users lists of Server and VNext, with optional members for
 * what just some protocols need.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// A user of a VMess or VLESS server, or the credentials of a SOCKS server.
struct User {
    std::optional<int> alterId;
    // This and flow are plain texts, so they exist for each user and are empty unless set; the
    // optional members can be truly absent.
    std::string encryption;
    std::string flow;
    std::optional<std::string> id;
    std::optional<std::string> security;
    std::optional<std::string> user;
    std::optional<std::string> pass;

    bool operator==(const User&) const = default;
    static constexpr std::string_view recordName = "User";
    static constexpr auto fields() {
        // "level" is the constant 8 with no member behind it, the same value that Server gives its
        // own "level".
        return std::tuple{fixed("level", 8),
                          field("alterId", &User::alterId),
                          field("encryption", &User::encryption),
                          field("flow", &User::flow),
                          field("id", &User::id),
                          field("security", &User::security),
                          field("user", &User::user),
                          field("pass", &User::pass)};
    }
};

}  // namespace V2Ray
