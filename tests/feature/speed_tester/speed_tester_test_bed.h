#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "base/json/strict_json.h"
#include "base/state/listener_list.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/repository/test_database.h"
#include "feature/geo_data/geo_dat_repository.h"
#include "feature/home/servers/fast_servers_dialog_shown.h"
#include "feature/speed_tester/speed_tester_notifier.h"
#include "platform/fake/fake_crash_reporter.h"
#include "platform/fake/fake_vpn_channel.h"
#include "shared_channel/response_command.h"
#include "shared_channel/variable.h"
#include "support/test_clock.h"

// The speed tester's surroundings: a database and preferences in temporary folders, a channel
// whose measurements answer at once over a fake web socket, a fake TCP connect, a crash reporter
// and a draw that always picks the first index. A measurement's answer is chosen by what its id
// contains (address or site host): refused, failing (-1), silent (accepted, never answered) or
// else `delay`.
class SpeedTesterTestBed final {
public:
    static constexpr const char* measure = "measureOutboundDelayAndResponseSize";

    SpeedTesterTestBed();

    // The fake wiring, for a test that replaces some of it.
    SpeedTesterNotifier::Dependencies dependencies();
    std::shared_ptr<SpeedTesterNotifier> makeNotifier() {
        return std::make_shared<SpeedTesterNotifier>(dependencies());
    }

    // A private SOCKS server of the client "me" on the address, stored with its id.
    Vpn storeServer(const std::string& id, const std::string& address,
                    std::optional<std::string> subscription = std::nullopt);
    // Measurement calls whose id contains the text.
    std::size_t measurementsOf(const std::string& text) const;
    // The check sites: the given active sites only, no connectivity-check address.
    void replaceCheckSites(const std::vector<std::string>& urls);
    std::optional<VpnStatus> statusOf(const std::string& id);
    std::optional<VpnTestSpeed> testRowOf(const std::string& id);

    TestClock& clock() { return m_database.clock; }
    Database& database() { return m_database.db(); }
    SharedPreferencesRepository& preferences() { return *m_preferences; }

    std::shared_ptr<FakeVpnChannel> channel = std::make_shared<FakeVpnChannel>();
    std::shared_ptr<FakeCrashReporter> crashReporter = std::make_shared<FakeCrashReporter>();
    std::shared_ptr<FastServersDialogShown> fastServersDialogShown =
        std::make_shared<FastServersDialogShown>();
    SettingsState settings;
    std::int64_t delay = 40;
    std::set<std::string> refused;
    std::set<std::string> failing;
    std::set<std::string> silent;
    // Hosts whose TCP connect fails, and every connect attempt ("host:port").
    std::set<std::string> unreachable;
    std::vector<std::string> tcpAttempts;
    bool tcpThrows = false;
    bool acknowledgeByPass = true;
    std::vector<Variable> sentVariables;

private:
    QVariant answerMeasurement(const VpnChannel::Arguments& arguments);

    QTemporaryDir m_folder;
    TestDatabase m_database;
    std::shared_ptr<SharedPreferencesRepository> m_preferences;
    std::shared_ptr<GeoDatRepository> m_geoData;
    ListenerList<ResponseCommand> m_responses;
    ListenerList<Variable> m_variables;
};
