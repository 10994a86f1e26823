#pragma once

#include <string>

#include "base/provider/provider.h"

// Where fresh geo data files are published: a REST API whose latest releases carry them as
// assets (a build setting; tests point it at a local server).
struct GeoReleaseSource {
    std::string apiBase;

    static constexpr const char* geoipReleasePath = "/repos/v2ray/geoip/releases/latest";
    static constexpr const char* geositeReleasePath =
        "/repos/v2ray/domain-list-community/releases/latest";
};

// Only start-up can make it.
inline const Provider<GeoReleaseSource> geoReleaseSourceProvider{
    "geoReleaseSourceProvider", Provider<GeoReleaseSource>::Unimplemented{}};
