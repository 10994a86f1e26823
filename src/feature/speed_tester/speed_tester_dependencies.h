#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "base/async/clock.h"
#include "base/json/strict_json.h"
#include "base/state/subscription.h"
#include "core/repository/database.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/services/crash_reporter.h"
#include "core/settings/settings_state.h"
#include "feature/geo_data/geo_dat_repository.h"
#include "feature/speed_tester/vpn_list_order.h"
#include "shared_channel/response_command.h"
#include "shared_channel/variable.h"
#include "shared_channel/vpn_channel.h"

struct FastServersDialogShown;

// What the speed tester and its parts work with; the notifier owns it and hands its parts a
// reference.
struct SpeedTesterDependencies {
    std::shared_ptr<Database> database;
    std::shared_ptr<SharedPreferencesRepository> preferences;
    // The settings record of the moment (edits count before they are saved).
    std::function<SettingsState()> settings;
    std::shared_ptr<VpnChannel> channel;
    std::shared_ptr<GeoDatRepository> geoData;
    // The web socket's uses here: measurement answers, and the by-pass variable with its
    // acknowledgement.
    std::function<Subscription(std::function<void(const ResponseCommand&)>)>
        listenToResponseCommand;
    std::function<void(const Json& variable)> sendVariable;
    std::function<Subscription(std::function<void(const Variable&)>)> listenToVariables;
    // Not given: failed measurements are only logged.
    std::shared_ptr<CrashReporter> crashReporter;
    // Opens and closes one TCP connection; false when it fails or the time-out passes. Not
    // given: a real socket.
    std::function<QCoro::Task<bool>(std::string host, std::uint16_t port,
                                    std::chrono::milliseconds timeout)>
        connectTcp;
    Clock* clock = &Clock::system();
    // A uniformly random index below the bound; not given: a seeded generator.
    VpnListOrder::DrawIndex drawIndex;
    // Cleared just before a search publishes its result, so that the result opens the
    // fast-servers dialog; not given: no dialog follows the search.
    std::shared_ptr<FastServersDialogShown> fastServersDialogShown;
};
