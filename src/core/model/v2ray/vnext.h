/*
 * Describes a server by its address, port and list of users; the credentials sit in the User
 * entries, not here.
 */
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/model/v2ray/record.h"
#include "core/model/v2ray/user.h"

namespace V2Ray {

// A VMess or VLESS server.
struct VNext {
    std::string address;
    // 0 until set; the struct does no range check of its own.
    int port = 0;
    std::vector<User> users;

    bool operator==(const VNext&) const = default;
    static constexpr std::string_view recordName = "VNext";
    static constexpr auto fields() {
        return std::tuple{field("address", &VNext::address), field("port", &VNext::port),
                          field("users", &VNext::users)};
    }
};

}  // namespace V2Ray
