/*
 * Holds the routing section as a plain value: the rules sit in a vector in their given order, and
 * fields() pairs each member with its key.
 */
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/model/v2ray/record.h"
#include "core/model/v2ray/routing_rule.h"

namespace V2Ray {

// The routing section.
struct Routing {
    std::string domainStrategy;
    std::vector<RoutingRule> rules;

    bool operator==(const Routing&) const = default;
    static constexpr std::string_view recordName = "Routing";
    static constexpr auto fields() {
        // "domainMatcher" has no member behind it, so callers cannot vary it.
        return std::tuple{field("domainStrategy", &Routing::domainStrategy),
                          fixed("domainMatcher", "mph"), field("rules", &Routing::rules)};
    }
};

}  // namespace V2Ray
