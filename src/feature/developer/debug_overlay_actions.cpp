/*
 * Carries out the actions of the developer page as short calls to services taken from the
 * container. The dates, the debug view mode and the country go through the preferences, the test
 * tunnel through the VPN channel, and the wipes through the database or the preferences. The
 * object keeps no results between calls, so no order among its methods is needed. The asynchronous
 * methods hold their services in locals while they wait.
 */
#include "feature/developer/debug_overlay_actions.h"

#include <QDir>

#include "base/logging/logger.h"
#include "base/provider/provider_container.h"
#include "core/app/config.h"
#include "core/app/package_info.h"
#include "core/model/date_time.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/dao/vpn_status_dao.h"
#include "core/repository/database.h"
#include "core/repository/database_provider.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/services/cloud_messaging_repository.h"
#include "core/system/port_owner_finder.h"
#include "core/system/process_killer.h"
#include "feature/developer/test_tunnel.h"
#include "feature/speed_tester/speed_tester_notifier.h"
#include "feature/speed_tester/speed_tester_providers.h"
#include "shared_channel/channel_answers.h"
#include "shared_channel/native_core_providers.h"
#include "shared_channel/vpn_channel.h"

namespace {

// 6 * 60 * 60 * 1000 milliseconds; the next constant is 15 * 60 * 1000.
constexpr std::int64_t sixHoursMilliseconds = 21'600'000;
constexpr std::int64_t fifteenMinutesMilliseconds = 900'000;

const Logger& debugOverlayActionsLog() {
    return Logger::get("DebugOverlay");
}

// The time is shown in the local time zone, and a date that was never stored becomes the word
// "null".
std::string dateText(const std::optional<std::int64_t>& milliseconds) {
    return milliseconds ? DateTime::fromMillisecondsSinceEpoch(*milliseconds).toLocalString()
                        : std::string("null");
}

}  // namespace

// The container and the clock are kept by reference, so both must outlive this object and any of
// its tasks still running.
DebugOverlayActions::DebugOverlayActions(ProviderContainer& container, const Clock& clock,
                                         QString supportFolder)
    : m_container(container), m_clock(clock), m_supportFolder(std::move(supportFolder)) {}

DebugOverlayActions::Dates DebugOverlayActions::dates() const {
    const auto preferences = m_container.read(sharedPreferencesRepositoryProvider);
    // The update date is stored per version and looked up for the running one, so a version
    // without a record shows "null" even when an older version has a date.
    return Dates{
        .installation = dateText(preferences->getInstallationDate()),
        .updateInstallation = dateText(preferences->getUpdateInstallationDate(versionKeyVersion())),
        .lastShownInterstitialAd = dateText(preferences->getLastShownInterstitialAdDate()),
    };
}

bool DebugOverlayActions::debugViewMode() const {
    return m_container.read(sharedPreferencesRepositoryProvider)->isDebugViewMode();
}

std::string DebugOverlayActions::deviceIdTitle() const {
    const auto config = m_container.read(configProvider);
    return "Device Id: " + config->deviceId.value_or("null");
}

std::string DebugOverlayActions::clientIdTitle() const {
    return "Client Id: " + m_container.read(configProvider)->clientId;
}

void DebugOverlayActions::wipeDatabase() {
    m_container.read(databaseProvider)->drop();
}

void DebugOverlayActions::wipePreferences() {
    // clear() reports failure by its result; it is turned into an exception so that the page
    // learns of it as it does of other failures.
    if (!m_container.read(sharedPreferencesRepositoryProvider)->clear()) {
        throw StateError("The preference file could not be written");
    }
}

QCoro::Task<std::optional<std::string>> DebugOverlayActions::messagingToken() {
    const auto messaging = m_container.read(cloudMessagingRepositoryProvider);
    auto asking = messaging->getToken();
    co_return co_await std::move(asking);
}

std::string DebugOverlayActions::clientIdClipboardText() const {
    const auto config = m_container.read(configProvider);
    return "clientId: " + config->clientId + " - deviceId: " + config->deviceId.value_or("null");
}

// The result is the value handed to the preferences, not one read back from them.
bool DebugOverlayActions::toggleDebugViewMode() {
    const auto preferences = m_container.read(sharedPreferencesRepositoryProvider);
    const bool value = !preferences->isDebugViewMode();
    preferences->setDebugViewMode(value);
    return value;
}

void DebugOverlayActions::subtractUpdateInstallationDate() {
    const auto preferences = m_container.read(sharedPreferencesRepositoryProvider);
    const std::string version = versionKeyVersion();
    // A missing date counts as now, so the first call then stores a time six hours ago. Later
    // calls start from the stored value and add up: 100,000,000 becomes 78,400,000 and then
    // 56,800,000.
    const std::int64_t date =
        preferences->getUpdateInstallationDate(version).value_or(nowMilliseconds());
    preferences->debugSetUpdateInstallationDate(version, date - sixHoursMilliseconds);
}

void DebugOverlayActions::subtractLastShownInterstitialAd() {
    const auto preferences = m_container.read(sharedPreferencesRepositoryProvider);
    // Works as for the update date, in steps of fifteen minutes: two calls without a stored date
    // end about half an hour before now. This date is not tied to a version.
    const std::int64_t date =
        preferences->getLastShownInterstitialAdDate().value_or(nowMilliseconds());
    preferences->debugSetLastShownInterstitialAdDate(date - fifteenMinutesMilliseconds);
}

// Changes the stored country code and nothing else; code that has already read the old one is not
// told from here.
void DebugOverlayActions::setLocationToIran() {
    m_container.read(sharedPreferencesRepositoryProvider)->setMyCountryCode("ir");
}

QCoro::Task<void> DebugOverlayActions::killProcessOnPort(quint16 port) {
    const auto finder = m_container.read(portOwnerFinderProvider);
    const auto killer = m_container.read(processKillerProvider);
    auto finding = finder->findListener(port);
    // The lookup suspends, so the process is known only after the wait, and none found ends the
    // task without a kill or a log line.
    const std::optional<qint64> pid = co_await std::move(finding);
    if (!pid) {
        co_return;
    }
    // Logged before the kill, so the process id is on record whatever the kill does.
    debugOverlayActionsLog().info("kill " + std::to_string(*pid));
    killer->kill(*pid);
}

// Finishes when the test run does. The measured values are not returned here, and an exception
// from the run reaches the caller.
QCoro::Task<void> DebugOverlayActions::runHttpSpeedTest() {
    const auto tester = m_container.read(speedTesterNotifierProvider);
    auto running = tester->runSpeedTester(SpeedTestMode::http);
    co_await std::move(running);
}

QCoro::Task<std::string> DebugOverlayActions::startTestTunnel() {
    // The settings are read before the channel is asked, so an exception from reading them leaves
    // the tunnel unstarted.
    const auto settings = TestTunnelSettings::read(
        QDir(m_supportFolder).filePath(QString::fromLatin1(TestTunnelSettings::fileName)));
    const auto channel = m_container.read(vpnChannelProvider);
    auto starting = channel->invoke("startV2rayVpn", {{"config", testTunnelConfiguration(settings)},
                                                      {"serverIp", "10815"},
                                                      {"socksPort", "10816"}});
    const QVariant answer = co_await std::move(starting);
    // The same line is logged and returned, so the page and the log agree on the wording.
    const std::string line = "V2rayVpn " + ChannelAnswers::text(answer) + ".";
    debugOverlayActionsLog().info(line);
    co_return line;
}

QCoro::Task<std::string> DebugOverlayActions::stopTestTunnel() {
    const auto channel = m_container.read(vpnChannelProvider);
    // Stopping passes no arguments and does not read the settings file, so it does not depend on
    // that file still being there.
    auto stopping = channel->invoke("stopV2rayVpn", {});
    const QVariant answer = co_await std::move(stopping);
    const std::string line = "V2rayVpn " + ChannelAnswers::text(answer) + ".";
    debugOverlayActionsLog().info(line);
    co_return line;
}

void DebugOverlayActions::deleteAllVpns() {
    const auto database = m_container.read(databaseProvider);
    const std::string clientId = m_container.read(configProvider)->clientId;
    // Both deletions take effect together or not at all. The servers that stay, among them this
    // client's own public ones, lose their status rows too.
    database->transaction([&] {
        database->vpnDao().deletePublicVPNsOfOthers(clientId);
        database->vpnStatusDao().deleteAll();
    });
}

// Part of the key under which the update date is stored. dates() and
// subtractUpdateInstallationDate() must both use it, or the page would show a different record
// from the one that was changed.
std::string DebugOverlayActions::versionKeyVersion() const {
    return m_container.read(packageInfoProvider)->version;
}

// Takes the time from the clock given at construction, so the fallback dates follow that clock
// rather than the system's directly.
std::int64_t DebugOverlayActions::nowMilliseconds() const {
    return m_clock.nowMilliseconds();
}
