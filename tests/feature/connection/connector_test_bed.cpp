/*
 * Surrounds a connector under test with its dependencies and lets the test play the other side of
 * them. What the notifier sends out, variables and events, ends in vectors the test reads;
 * statistics and variables go in through two listener lists. Notifiers made from one bed share its
 * channel, status, preferences and database.
 */
#include "connector_test_bed.h"

#include "core/repository/dao/vpn_dao.h"

// The bed owns the database as a member, so the shared pointer given to the repository has a
// deleter that does nothing. The folder and the database must stay declared before the preferences
// and the geo data, which are built from them here.
ConnectorTestBed::ConnectorTestBed(std::shared_ptr<VpnChannel> vpnChannel)
    : channel(std::move(vpnChannel)),
      m_preferences(std::make_shared<SharedPreferencesRepository>(
          SharedPreferences::open(SharedPreferences::filePathIn(m_folder.path())),
          std::make_shared<FakeDataProtection>())),
      m_geoData(std::make_shared<GeoDatRepository>(
          std::shared_ptr<Database>(&m_database.db(), [](Database*) {}),
          [path = m_folder.path().toStdString()] { return path; }, m_database.clock)) {}

std::unique_ptr<VpnConnectorNotifier> ConnectorTestBed::makeNotifier() {
    return std::make_unique<VpnConnectorNotifier>(VpnConnectorNotifier::Dependencies{
        .channel = channel,
        .preferences = m_preferences,
        .connectionStatus = status,
        .geoData = m_geoData,
        .systemProxy = systemProxy,
        .connectivity = connectivity,
        .device = device,
        .sendVariable = [this](const Json& variable) { sentVariables.push_back(variable); },
        .listenToStatistic =
            [this](std::function<void(const Statistic&)> listener) {
                return m_statistics.add(std::move(listener));
            },
        .listenToVariables =
            [this](std::function<void(const Variable&)> listener) {
                return m_variables.add(std::move(listener));
            },
        .findServer =
            [this](const std::string& id) {
                // `servers` is read at each call, so a test may also set it after the notifier was
                // made.
                return (servers ? *servers : database()).vpnDao().watchVpn(id).fetch();
            },
        .trackEvent =
            [this](Json event) {
                // Chosen per event: a `trackEvent` set later takes over from then on, and
                // `pushedEvents` stops growing.
                if (trackEvent) {
                    trackEvent(std::move(event));
                } else {
                    pushedEvents.push_back(std::move(event));
                }
            },
        .crashReporter = crashReporter,
        .checkSites = [this]() -> QCoro::Task<std::vector<std::string>> { co_return checkSites; },
        .appVersion = "1.2.3",
        .clock = &m_database.clock,
        .drawNotificationId = [this] { return nextNotificationId++; },
    });
}

void ConnectorTestBed::sendStatistic(const Statistic& statistic) {
    m_statistics.notify(statistic);
}

void ConnectorTestBed::reportSwitch(const std::string& from, const std::string& to) {
    m_variables.notify(
        Variable{.name = VariableName::serverSwitch, .value = ServerSwitch{from, to}.toText()});
}

Subscription ConnectorTestBed::listenToVariables(std::function<void(const Variable&)> listener) {
    return m_variables.add(std::move(listener));
}
