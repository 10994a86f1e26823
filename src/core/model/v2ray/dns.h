#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// The DNS section: fixed host mappings and the servers asked, in order.
struct Dns {
    OrderedMap<std::string> hosts;
    // A server address (text) or a server entry (object).
    std::vector<Json> servers;

    bool operator==(const Dns&) const = default;
    static constexpr std::string_view recordName = "Dns";
    static constexpr auto fields() {
        return std::tuple{field("hosts", &Dns::hosts), field("servers", &Dns::servers)};
    }
};

}  // namespace V2Ray
