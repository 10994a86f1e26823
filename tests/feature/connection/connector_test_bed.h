#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "base/json/strict_json.h"
#include "core/app/vpn_connection_status_notifier.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/repository/test_database.h"
#include "feature/connection/vpn_connector_notifier.h"
#include "feature/geo_data/geo_dat_repository.h"
#include "platform/fake/fake_connectivity.h"
#include "platform/fake/fake_crash_reporter.h"
#include "platform/fake/fake_data_protection.h"
#include "platform/fake/fake_device_information.h"
#include "platform/fake/recording_proxy_manager.h"
#include "shared_channel/server_switch.h"
#include "shared_channel/statistic.h"
#include "shared_channel/variable.h"
#include "support/test_clock.h"

// The connector's surroundings for a test: preferences and a database in a temporary folder (where
// the connector finds the servers a switch names), the status notifier, a recording system proxy,
// a fake network, and the web socket's uses and the event push as recorders. The channel is the
// test's.
class ConnectorTestBed final {
public:
    explicit ConnectorTestBed(std::shared_ptr<VpnChannel> channel);

    // A notifier over all of it on the test clock; its first poll runs on the next event-loop turn.
    std::unique_ptr<VpnConnectorNotifier> makeNotifier();
    // Delivers a statistic as the web socket would.
    void sendStatistic(const Statistic& statistic);
    // Delivers the core's report that it moved the connection from one server to another (`to`
    // empty: none of the others answered), as the web socket would.
    void reportSwitch(const std::string& from, const std::string& to);
    // Hears the core's reports, as another listener of the web socket does.
    Subscription listenToVariables(std::function<void(const Variable&)> listener);

    TestClock& clock() { return m_database.clock; }
    SharedPreferencesRepository& preferences() { return *m_preferences; }
    QString preferenceFile() const { return SharedPreferences::filePathIn(m_folder.path()); }
    Database& database() { return m_database.db(); }

    std::shared_ptr<VpnChannel> channel;
    std::shared_ptr<VpnConnectionStatusNotifier> status =
        std::make_shared<VpnConnectionStatusNotifier>();
    std::shared_ptr<RecordingProxyManager> systemProxy = std::make_shared<RecordingProxyManager>();
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    std::shared_ptr<DeviceInformation> device = std::make_shared<FakeDeviceInformation>();
    std::shared_ptr<FakeCrashReporter> crashReporter = std::make_shared<FakeCrashReporter>();
    // Replaces the event push (a recorder) when set.
    std::function<void(Json event)> trackEvent;
    std::vector<Json> sentVariables;
    std::vector<Json> pushedEvents;
    std::int64_t nextNotificationId = 4711;
    // What the connector hands the core as its check sites.
    std::vector<std::string> checkSites;
    // Where the connector finds the servers a switch names; the bed's own database when not set.
    Database* servers = nullptr;

private:
    QTemporaryDir m_folder;
    TestDatabase m_database;
    std::shared_ptr<SharedPreferencesRepository> m_preferences;
    std::shared_ptr<GeoDatRepository> m_geoData;
    ListenerList<Statistic> m_statistics;
    ListenerList<Variable> m_variables;
};
