#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/model/v2ray/mux.h"
#include "core/model/v2ray/outbound_settings.h"
#include "core/model/v2ray/record.h"
#include "core/model/v2ray/stream_settings.h"

namespace V2Ray {

// A way out of the core: the proxy server, or a fixed direct, block or fragment exit.
struct Outbound {
    std::string protocol;
    std::string tag;
    std::optional<OutboundSettings> settings;
    std::optional<StreamSettings> streamSettings;
    std::optional<Mux> mux;

    bool operator==(const Outbound&) const = default;
    static constexpr std::string_view recordName = "Outbound";
    static constexpr auto fields() {
        return std::tuple{field("protocol", &Outbound::protocol), field("tag", &Outbound::tag),
                          field("settings", &Outbound::settings),
                          field("streamSettings", &Outbound::streamSettings),
                          field("mux", &Outbound::mux)};
    }
};

}  // namespace V2Ray
