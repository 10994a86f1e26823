/*
 * Holds the XHTTP options as a plain value, with one free-form JSON member beside the texts.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/model/v2ray/record.h"

namespace V2Ray {

// The XHTTP transport.
struct XhttpSettings {
    std::string host;
    std::string path;
    // Free text, not an enumeration, so no value is rejected here.
    std::string mode;
    // An unset optional differs from one that holds a JSON null.
    std::optional<Json> extra;

    bool operator==(const XhttpSettings&) const = default;
    static constexpr std::string_view recordName = "XhttpSettings";
    static constexpr auto fields() {
        return std::tuple{field("host", &XhttpSettings::host), field("path", &XhttpSettings::path),
                          field("mode", &XhttpSettings::mode),
                          field("extra", &XhttpSettings::extra)};
    }
};

}  // namespace V2Ray
