#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the update check found: whether a newer build is published, whether it is required, its
// download links for this system, its version and release notes, and when the user last closed the
// update dialog (milliseconds since the epoch).
struct AppUpdaterState {
    // Closing the dialog keeps it away for this long.
    static constexpr std::int64_t dialogPauseMilliseconds = 3'600'000;

    bool newUpdate = false;
    std::optional<bool> forceUpdate;
    std::optional<std::string> storeLink;
    std::optional<std::string> directLink;
    std::optional<std::string> version;
    std::optional<std::string> description;
    std::optional<std::int64_t> lastSeenDialog;

    // True when the dialog was never closed or was closed more than an hour before `nowMs`.
    bool isShownDialog(std::int64_t nowMs) const {
        return !lastSeenDialog || nowMs > *lastSeenDialog + dialogPauseMilliseconds;
    }

    bool operator==(const AppUpdaterState&) const = default;
};
