/*
 * Assembles the sections into one value, the root from which the other records are reached, such
 * as routing and its rules. The sections are held by value, so copying a configuration copies its
 * inbounds, outbounds and rules with it.
 */
#pragma once

#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/model/v2ray/dns.h"
#include "core/model/v2ray/inbound.h"
#include "core/model/v2ray/log.h"
#include "core/model/v2ray/outbound.h"
#include "core/model/v2ray/policy.h"
#include "core/model/v2ray/record.h"
#include "core/model/v2ray/routing.h"

namespace V2Ray {

// The whole configuration document the proxy core reads.
struct V2RayConfig {
    Dns dns;
    std::vector<Inbound> inbounds;
    Log log;
    std::vector<Outbound> outbounds;
    Routing routing;
    // Starts from fixedPolicy() and not from a default Policy, so a new configuration already
    // carries that policy.
    Policy policy = Policy::fixedPolicy();
    // The address pool of fake DNS.
    std::optional<std::vector<Json>> fakedns;
    // Not optional, unlike fakedns: an untouched configuration has an empty map here, not an
    // absent one.
    OrderedMap<Json> stats;

    bool operator==(const V2RayConfig&) const = default;
    static constexpr std::string_view recordName = "V2RayConfig";
    static constexpr auto fields() {
        return std::tuple{
            field("dns", &V2RayConfig::dns),         field("inbounds", &V2RayConfig::inbounds),
            field("log", &V2RayConfig::log),         field("outbounds", &V2RayConfig::outbounds),
            field("routing", &V2RayConfig::routing), field("policy", &V2RayConfig::policy),
            field("fakedns", &V2RayConfig::fakedns), field("stats", &V2RayConfig::stats)};
    }
};

}  // namespace V2Ray
