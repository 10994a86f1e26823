#pragma once

#include <optional>
#include <string>

#include <QString>

#include "base/async/clock.h"

// What the core host is given when it is made (see PlatformFactory for where the values come from).
struct CoreHostOptions {
    // The token of this run; the web socket keeps only clients that present it.
    std::string token;
    // The proxy core program and its API client; empty when they were not found.
    QString coreProgram;
    QString apiClientProgram;
    // What a measurement fetches when the caller names no address.
    std::string defaultMeasurementUrl;
    // Forces the answer of isAdmin (tests of the administrator dialog).
    std::optional<bool> forcedAdmin;
    Clock* clock = &Clock::system();
};
