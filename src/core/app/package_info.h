#pragma once

#include <string>

#include "base/provider/provider.h"

// What the running package says about itself.
struct PackageInfo {
    // "1.0.0": part of the per-version installation key, the connection events and the drawer.
    std::string version;
    // An integer as text; the update check compares it with the published build.
    std::string buildNumber;

    // The version and build number this binary was built with.
    static PackageInfo current();

    bool operator==(const PackageInfo&) const = default;
};

// Only start-up can make it; read from any other container it throws UnimplementedError.
inline const Provider<PackageInfo> packageInfoProvider{"packageInfoProvider",
                                                       Provider<PackageInfo>::Unimplemented{}};
