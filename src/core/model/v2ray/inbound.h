/*
 * Joins a listener's address, protocol, settings and sniffing into one record, whose nested
 * records are written by the same code through their own fields().
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/model/v2ray/inbound_settings.h"
#include "core/model/v2ray/record.h"
#include "core/model/v2ray/sniffing.h"

namespace V2Ray {

// A local listener of the core.
struct Inbound {
    std::string listen;
    int port = 0;
    std::string protocol;
    // Not optional, so the JSON has a "settings" object even when nothing was filled in:
    // {"userLevel":8}.
    InboundSettings settings;
    std::string tag;
    // Empty drops the "sniffing" member altogether.
    std::optional<Sniffing> sniffing;

    bool operator==(const Inbound&) const = default;
    static constexpr std::string_view recordName = "Inbound";
    static constexpr auto fields() {
        return std::tuple{
            field("listen", &Inbound::listen),     field("port", &Inbound::port),
            field("protocol", &Inbound::protocol), field("settings", &Inbound::settings),
            field("tag", &Inbound::tag),           field("sniffing", &Inbound::sniffing)};
    }
};

}  // namespace V2Ray
