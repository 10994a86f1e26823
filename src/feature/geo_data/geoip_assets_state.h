#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "core/model/date_time.h"

// The download of fresh geo data files, as the settings screen's tile shows it.
struct GeoipAssetsState {
    bool isDownloading = false;
    double progress = 0;  // 0 to 1 while downloading
    std::optional<DateTime> lastDownloadTime;
    // The user-facing text of the last failure.
    std::optional<std::string> error;

    bool operator==(const GeoipAssetsState&) const = default;
};
