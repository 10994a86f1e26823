/*
 * Holds the multiplexing options of an outbound. No member is optional, so the numbers and the
 * text are written even while enabled is false; leaving Outbound::mux empty is what drops the
 * whole object.
 */
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// Multiplexing of the proxy outbound.
struct Mux {
    // An untouched value is written as 0.
    int concurrency = 0;
    bool enabled = false;
    int xudpConcurrency = 0;
    std::string xudpProxyUDP443;

    bool operator==(const Mux&) const = default;
    static constexpr std::string_view recordName = "Mux";
    static constexpr auto fields() {
        return std::tuple{field("concurrency", &Mux::concurrency), field("enabled", &Mux::enabled),
                          field("xudpConcurrency", &Mux::xudpConcurrency),
                          field("xudpProxyUDP443", &Mux::xudpProxyUDP443)};
    }
};

}  // namespace V2Ray
