#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/model/v2ray/record.h"
#include "core/model/v2ray/user.h"

namespace V2Ray {

// A Trojan, Shadowsocks, SOCKS or SSH server.
struct Server {
    // One struct serves several protocols, so members that a given server does not use stay at
    // their defaults.
    std::string address;
    std::string method;
    std::string password;
    int port = 0;
    // Absent and empty are different states here, for both optionals: an unset users is not equal
    // to an empty list.
    std::optional<std::string> user;
    std::optional<std::vector<User>> users;

    bool operator==(const Server&) const = default;
    static constexpr std::string_view recordName = "Server";
    static constexpr auto fields() {
        // "level" and "ota" are constants without members, so two servers never differ in them.
        return std::tuple{field("address", &Server::address),   fixed("level", 8),
                          field("method", &Server::method),     fixed("ota", false),
                          field("password", &Server::password), field("port", &Server::port),
                          field("user", &Server::user),         field("users", &Server::users)};
    }
};

}  // namespace V2Ray
