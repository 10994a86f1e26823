#pragma once

#include <optional>
#include <string>

#include "core/model/geo_type.h"

// A geo category as the category list shows it: without its entries, which can be many thousands.
struct GeoDatLite {
    std::string id;
    std::string countryType;
    GeoType geoType = GeoType::ip;
    std::optional<std::string> remarks;

    bool operator==(const GeoDatLite&) const = default;
};
