#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QString>

#include "base/async/clock.h"
#include "platform/core_host/core_log.h"
#include "platform/core_host/traffic_watch.h"
#include "shared_channel/alternative_servers.h"

// What the core host is given when it is made (PlatformFactory::createVpnChannel fills it in).
struct CoreHostOptions {
    // "true" or "false" there forces the answer of isAdmin, for tests of the administrator dialog.
    static constexpr const char* forcedAdminVariable = "SKARNELIO_CORE_IS_ADMIN";

    // The token of this run; the web socket keeps only clients that present it.
    std::string token;
    // The proxy core program; empty when it was not found.
    QString coreProgram;
    // What a measurement fetches when the caller names no address, and the check site that says
    // whether traffic passes through a connection (none: a connection is up once its inbound
    // accepts).
    std::string defaultMeasurementUrl;
    // Where a connection with automatic switching finds other servers; none: it never switches.
    std::shared_ptr<AlternativeServers> alternatives;
    // Forces the answer of isAdmin.
    std::optional<bool> forcedAdmin;
    Clock* clock = &Clock::system();
    // The size at which the core log is moved aside.
    qint64 logCap = CoreLog::defaultCap;
    // The traffic check of a connection; its time-out also bounds a switch candidate's measurement.
    TrafficWatch::Timing trafficTiming;
};
