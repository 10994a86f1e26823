#include "core/repository/shared_preferences_repository.h"

#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/text/base64.h"
#include "core/model/utc_date_json_converter.h"
#include "core/repository/data_protection.h"
#include "core/repository/preference_keys.h"
#include "core/repository/shared_preferences.h"
#include "core/utils/utils.h"

namespace Keys = PreferenceKeys;

namespace {

// Marks a sealed secret in the file; what follows is the base64 of the sealed bytes.
constexpr std::string_view sealedMark = "sealed:v1:";

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    if (text.empty()) {
        return parts;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

std::string join(const std::vector<std::string>& parts, char separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += parts[i];
    }
    return text;
}

std::string tutorialKey(int tutorial) {
    return std::string(tutorial == 1 ? Keys::firstTutorialShown : Keys::secondTutorialShown);
}

std::string updateInstallationKey(std::string_view version) {
    return std::string(Keys::updateInstallationDatePrefix) + std::string(version);
}

}  // namespace

SharedPreferencesRepository::SharedPreferencesRepository(std::shared_ptr<SharedPreferences> store,
                                                         std::shared_ptr<DataProtection> protection)
    : m_store(std::move(store)),
      m_protection(std::move(protection)),
      m_logger(Logger::get("SharedPreferencesRepository")) {}

std::optional<std::string> SharedPreferencesRepository::getSecret(std::string_view key) const {
    std::optional<std::string> stored = m_store->getString(key);
    if (!stored || !stored->starts_with(sealedMark)) {
        return stored;
    }
    try {
        return m_protection->unprotect(
            Base64::decode(std::string_view(*stored).substr(sealedMark.size())));
    } catch (const AppError& error) {
        m_logger.warning("The stored " + std::string(key) + " cannot be opened; it reads as absent",
                         error);
        return std::nullopt;
    }
}

void SharedPreferencesRepository::setSecret(std::string_view key, std::string_view value) {
    m_store->setString(key, std::string(sealedMark) + Base64::encode(m_protection->protect(value)));
}

// Connection and routing settings.

std::optional<std::string> SharedPreferencesRepository::getServerIp() const {
    return m_store->getString(Keys::serverIp);
}
void SharedPreferencesRepository::setServerIp(std::string_view value) {
    m_store->setString(Keys::serverIp, value);
}
std::int64_t SharedPreferencesRepository::getSocksProxyPort() const {
    return m_store->getInt(Keys::socksProxyPort).value_or(10810);
}
void SharedPreferencesRepository::setSocksProxyPort(std::int64_t value) {
    m_store->setInt(Keys::socksProxyPort, value);
}
std::optional<bool> SharedPreferencesRepository::isIpv6() const {
    return m_store->getBool(Keys::ipv6);
}
void SharedPreferencesRepository::setIpv6(bool value) {
    m_store->setBool(Keys::ipv6, value);
}
std::optional<bool> SharedPreferencesRepository::isUdpForwarding() const {
    return m_store->getBool(Keys::udpForwarding);
}
void SharedPreferencesRepository::setUdpForwarding(bool value) {
    m_store->setBool(Keys::udpForwarding, value);
}
std::optional<bool> SharedPreferencesRepository::isAuthUsernamePassword() const {
    return m_store->getBool(Keys::authUsernamePassword);
}
void SharedPreferencesRepository::setAuthUsernamePassword(bool value) {
    m_store->setBool(Keys::authUsernamePassword, value);
}
std::optional<std::string> SharedPreferencesRepository::getRoute() const {
    return m_store->getString(Keys::route);
}
void SharedPreferencesRepository::setRoute(std::string_view value) {
    m_store->setString(Keys::route, value);
}
std::optional<std::string> SharedPreferencesRepository::getRemoteDnsServer() const {
    return m_store->getString(Keys::remoteDnsServer);
}
void SharedPreferencesRepository::setRemoteDnsServer(std::string_view value) {
    m_store->setString(Keys::remoteDnsServer, value);
}
std::int64_t SharedPreferencesRepository::getRemoteDnsPort() const {
    return m_store->getInt(Keys::remoteDnsPort).value_or(53);
}
void SharedPreferencesRepository::setRemoteDnsPort(std::int64_t value) {
    m_store->setInt(Keys::remoteDnsPort, value);
}
std::optional<std::string> SharedPreferencesRepository::getDomesticDnsServer() const {
    return m_store->getString(Keys::domesticDnsServer);
}
void SharedPreferencesRepository::setDomesticDnsServer(std::string_view value) {
    m_store->setString(Keys::domesticDnsServer, value);
}
std::optional<bool> SharedPreferencesRepository::isAutoConnectOnBoot() const {
    return m_store->getBool(Keys::autoConnectOnBoot);
}
void SharedPreferencesRepository::setAutoConnectOnBoot(bool value) {
    m_store->setBool(Keys::autoConnectOnBoot, value);
}
std::optional<bool> SharedPreferencesRepository::isPerAppProxy() const {
    return m_store->getBool(Keys::perAppProxy);
}
void SharedPreferencesRepository::setPerAppProxy(bool value) {
    m_store->setBool(Keys::perAppProxy, value);
}
std::optional<bool> SharedPreferencesRepository::isAppBypassMode() const {
    return m_store->getBool(Keys::appBypassMode);
}
void SharedPreferencesRepository::setAppBypassMode(bool value) {
    m_store->setBool(Keys::appBypassMode, value);
}
std::optional<std::string> SharedPreferencesRepository::getUdpGateway() const {
    return m_store->getString(Keys::udpGateway);
}
void SharedPreferencesRepository::setUdpGateway(std::string_view value) {
    m_store->setString(Keys::udpGateway, value);
}
std::optional<std::string> SharedPreferencesRepository::getProxyUsername() const {
    return m_store->getString(Keys::proxyUsername);
}
void SharedPreferencesRepository::setAuthUsername(std::string_view value) {
    m_store->setString(Keys::proxyUsername, value);
}
std::optional<std::string> SharedPreferencesRepository::getAuthPassword() const {
    return getSecret(Keys::authPassword);
}
void SharedPreferencesRepository::setAuthPassword(std::string_view value) {
    setSecret(Keys::authPassword, value);
}
std::optional<std::vector<std::string>> SharedPreferencesRepository::getAppList() const {
    const std::optional<std::string> stored = m_store->getString(Keys::appList);
    if (!stored) {
        return std::nullopt;
    }
    return split(*stored, '\n');
}
void SharedPreferencesRepository::setAppList(const std::vector<std::string>& names) {
    m_store->setString(Keys::appList, join(names, '\n'));
}
std::int64_t SharedPreferencesRepository::getHttpProxyPort() const {
    return m_store->getInt(Keys::httpProxyPort).value_or(10811);
}
void SharedPreferencesRepository::setHttpProxyPort(std::int64_t value) {
    m_store->setInt(Keys::httpProxyPort, value);
}
std::optional<bool> SharedPreferencesRepository::isSniffing() const {
    return m_store->getBool(Keys::sniffing);
}
void SharedPreferencesRepository::setSniffing(bool value) {
    m_store->setBool(Keys::sniffing, value);
}
std::optional<bool> SharedPreferencesRepository::isAllowConnectionsFromLAN() const {
    return m_store->getBool(Keys::allowConnectionsFromLAN);
}
void SharedPreferencesRepository::setAllowConnectionsFromLAN(bool value) {
    m_store->setBool(Keys::allowConnectionsFromLAN, value);
}
std::optional<bool> SharedPreferencesRepository::isAllowInsecure() const {
    return m_store->getBool(Keys::allowInsecure);
}
void SharedPreferencesRepository::setAllowInsecure(bool value) {
    m_store->setBool(Keys::allowInsecure, value);
}
std::optional<std::string> SharedPreferencesRepository::getDomainStrategy() const {
    return m_store->getString(Keys::domainStrategy);
}
void SharedPreferencesRepository::setDomainStrategy(std::string_view memberName) {
    m_store->setString(Keys::domainStrategy, memberName);
}
std::optional<std::string> SharedPreferencesRepository::getPredefinedRules() const {
    return m_store->getString(Keys::predefinedRules);
}
void SharedPreferencesRepository::setPredefinedRules(std::string_view memberName) {
    m_store->setString(Keys::predefinedRules, memberName);
}
bool SharedPreferencesRepository::isRoutingProxyRule() const {
    return m_store->getBool(Keys::routingProxyRule).value_or(false);
}
void SharedPreferencesRepository::setRoutingProxyRule(bool value) {
    m_store->setBool(Keys::routingProxyRule, value);
}
std::optional<bool> SharedPreferencesRepository::isLocalDNS() const {
    return m_store->getBool(Keys::localDNS);
}
void SharedPreferencesRepository::setLocalDNS(bool value) {
    m_store->setBool(Keys::localDNS, value);
}
std::optional<bool> SharedPreferencesRepository::isFakeDNS() const {
    return m_store->getBool(Keys::fakeDNS);
}
void SharedPreferencesRepository::setFakeDNS(bool value) {
    m_store->setBool(Keys::fakeDNS, value);
}
std::int64_t SharedPreferencesRepository::getLocalDnsPort() const {
    return m_store->getInt(Keys::localDnsPort).value_or(10853);
}
void SharedPreferencesRepository::setLocalDnsPort(std::int64_t value) {
    m_store->setInt(Keys::localDnsPort, value);
}
std::string SharedPreferencesRepository::getCurrentLanguage() const {
    std::optional<std::string> stored = m_store->getString(Keys::currentLanguage);
    return stored ? std::move(*stored) : Utils::localeLanguage();
}
void SharedPreferencesRepository::setLanguage(std::string_view code) {
    m_store->setString(Keys::currentLanguage, code);
}
bool SharedPreferencesRepository::isMux() const {
    return m_store->getBool(Keys::mux).value_or(false);
}
void SharedPreferencesRepository::setMux(bool value) {
    m_store->setBool(Keys::mux, value);
}
std::optional<std::int64_t> SharedPreferencesRepository::getMuxTcpConnection() const {
    return m_store->getInt(Keys::muxTcpConnection);
}
void SharedPreferencesRepository::setMuxTcpConnection(std::int64_t value) {
    m_store->setInt(Keys::muxTcpConnection, value);
}
std::optional<std::int64_t> SharedPreferencesRepository::getMuxXudpConnection() const {
    return m_store->getInt(Keys::muxXudpConnection);
}
void SharedPreferencesRepository::setMuxXudpConnection(std::int64_t value) {
    m_store->setInt(Keys::muxXudpConnection, value);
}
std::optional<std::string> SharedPreferencesRepository::getMuxQuicTunnel() const {
    return m_store->getString(Keys::muxQuicTunnel);
}
void SharedPreferencesRepository::setMuxQuicTunnel(std::string_view memberName) {
    m_store->setString(Keys::muxQuicTunnel, memberName);
}
bool SharedPreferencesRepository::isTLSFragment() const {
    return m_store->getBool(Keys::tlsFragment).value_or(false);
}
void SharedPreferencesRepository::setTLSFragment(bool value) {
    m_store->setBool(Keys::tlsFragment, value);
}
std::optional<std::string> SharedPreferencesRepository::getTLSFragmentPackets() const {
    return m_store->getString(Keys::tlsFragmentPackets);
}
void SharedPreferencesRepository::setTLSFragmentPackets(std::string_view value) {
    m_store->setString(Keys::tlsFragmentPackets, value);
}
std::optional<std::string> SharedPreferencesRepository::getTLSFragmentSize() const {
    return m_store->getString(Keys::tlsFragmentSize);
}
void SharedPreferencesRepository::setTLSFragmentSize(std::string_view value) {
    m_store->setString(Keys::tlsFragmentSize, value);
}
std::optional<std::string> SharedPreferencesRepository::getTLSFragmentSleep() const {
    return m_store->getString(Keys::tlsFragmentSleep);
}
void SharedPreferencesRepository::setTLSFragmentSleep(std::string_view value) {
    m_store->setString(Keys::tlsFragmentSleep, value);
}
std::optional<std::string> SharedPreferencesRepository::getConnectionMode() const {
    return m_store->getString(Keys::connectionMode);
}
void SharedPreferencesRepository::setConnectionMode(std::string_view memberName) {
    m_store->setString(Keys::connectionMode, memberName);
}
bool SharedPreferencesRepository::isAdsBlockerEnabled() const {
    return m_store->getBool(Keys::adsBlocker).value_or(false);
}
void SharedPreferencesRepository::setAdsBlocker(bool value) {
    m_store->setBool(Keys::adsBlocker, value);
}
std::vector<std::string> SharedPreferencesRepository::getBypassResolvedIps() const {
    return split(m_store->getString(Keys::bypassResolvedIps).value_or(""), ',');
}
void SharedPreferencesRepository::setBypassResolvedIps(const std::vector<std::string>& addresses) {
    m_store->setString(Keys::bypassResolvedIps, join(addresses, ','));
}

// Tester and subscription settings.

std::optional<std::int64_t> SharedPreferencesRepository::getSocketTimeout() const {
    return m_store->getInt(Keys::socketTimeout);
}
void SharedPreferencesRepository::setSocketTimeout(std::int64_t value) {
    m_store->setInt(Keys::socketTimeout, value);
}
std::optional<std::int64_t> SharedPreferencesRepository::getHttpGetTimeout() const {
    return m_store->getInt(Keys::httpGetTimeout);
}
void SharedPreferencesRepository::setHttpGetTimeout(std::int64_t value) {
    m_store->setInt(Keys::httpGetTimeout, value);
}
std::optional<std::int64_t> SharedPreferencesRepository::getHttpSiteCheckerTimeout() const {
    return m_store->getInt(Keys::httpSiteCheckerTimeout);
}
void SharedPreferencesRepository::setHttpSiteCheckerTimeout(std::int64_t value) {
    m_store->setInt(Keys::httpSiteCheckerTimeout, value);
}
std::optional<std::int64_t> SharedPreferencesRepository::getHttpDownloadTimeout() const {
    return m_store->getInt(Keys::httpDownloadTimeout);
}
void SharedPreferencesRepository::setHttpDownloadTimeout(std::int64_t value) {
    m_store->setInt(Keys::httpDownloadTimeout, value);
}
std::optional<std::int64_t> SharedPreferencesRepository::getMinimumIterationForSpeedTester() const {
    return m_store->getInt(Keys::minimumIterationForSpeedTester);
}
void SharedPreferencesRepository::setMinimumIterationForSpeedTester(std::int64_t value) {
    m_store->setInt(Keys::minimumIterationForSpeedTester, value);
}
std::optional<std::int64_t> SharedPreferencesRepository::getMaximumIterationForSpeedTester() const {
    return m_store->getInt(Keys::maximumIterationForSpeedTester);
}
void SharedPreferencesRepository::setMaximumIterationForSpeedTester(std::int64_t value) {
    m_store->setInt(Keys::maximumIterationForSpeedTester, value);
}
bool SharedPreferencesRepository::isFastestServersAutomatically() const {
    return m_store->getBool(Keys::fastestServersAutomatically).value_or(true);
}
void SharedPreferencesRepository::setFastestServersAutomatically(bool value) {
    m_store->setBool(Keys::fastestServersAutomatically, value);
}
bool SharedPreferencesRepository::isAutomaticallySwitchToAvailableVPN() const {
    return m_store->getBool(Keys::automaticallySwitchToAvailableVPN).value_or(true);
}
void SharedPreferencesRepository::setAutomaticallySwitchToAvailableVPN(bool value) {
    m_store->setBool(Keys::automaticallySwitchToAvailableVPN, value);
}
std::optional<std::int64_t> SharedPreferencesRepository::getAutoUpdateSubscriptionInterval() const {
    return m_store->getInt(Keys::autoUpdateSubscriptionInterval);
}
void SharedPreferencesRepository::setAutoUpdateSubscriptionInterval(std::int64_t value) {
    m_store->setInt(Keys::autoUpdateSubscriptionInterval, value);
}
bool SharedPreferencesRepository::isDeleteVPNsFromSubscriptionWithoutSpeed() const {
    return m_store->getBool(Keys::deleteVPNsFromSubscriptionWithoutSpeed).value_or(true);
}
void SharedPreferencesRepository::setDeleteVPNsFromSubscriptionWithoutSpeed(bool value) {
    m_store->setBool(Keys::deleteVPNsFromSubscriptionWithoutSpeed, value);
}

// Times of periodic actions.

std::optional<std::int64_t> SharedPreferencesRepository::getInstallationDate() const {
    return m_store->getInt(Keys::installationDate);
}
std::optional<std::int64_t> SharedPreferencesRepository::getUpdateInstallationDate(
    std::string_view version) const {
    return m_store->getInt(updateInstallationKey(version));
}
void SharedPreferencesRepository::debugSetUpdateInstallationDate(std::string_view version,
                                                                 std::int64_t milliseconds) {
    m_store->setInt(updateInstallationKey(version), milliseconds);
}
std::optional<std::int64_t> SharedPreferencesRepository::getLastShownInterstitialAdDate() const {
    return m_store->getInt(Keys::lastShownInterstitialAdDate);
}
void SharedPreferencesRepository::debugSetLastShownInterstitialAdDate(std::int64_t milliseconds) {
    m_store->setInt(Keys::lastShownInterstitialAdDate, milliseconds);
}
std::optional<std::int64_t> SharedPreferencesRepository::getLastCheckedUpdateSubscriptionsDate()
    const {
    return m_store->getInt(Keys::lastCheckedUpdateSubscriptions);
}
void SharedPreferencesRepository::setLastCheckedUpdateSubscriptionsDate(std::int64_t milliseconds) {
    m_store->setInt(Keys::lastCheckedUpdateSubscriptions, milliseconds);
}
std::optional<std::int64_t> SharedPreferencesRepository::getLastAppUpdateDialogDate() const {
    return m_store->getInt(Keys::lastAppUpdateDialogDate);
}
void SharedPreferencesRepository::setLastAppUpdateDialogDate(std::int64_t milliseconds) {
    m_store->setInt(Keys::lastAppUpdateDialogDate, milliseconds);
}
std::optional<std::int64_t> SharedPreferencesRepository::getLastDownloadSpeedTesterDate() const {
    return m_store->getInt(Keys::lastDownloadSpeedTesterDate);
}
void SharedPreferencesRepository::setLastDownloadSpeedTesterDate(std::int64_t milliseconds) {
    m_store->setInt(Keys::lastDownloadSpeedTesterDate, milliseconds);
}
std::optional<std::int64_t> SharedPreferencesRepository::getLastSpeedTesterDate() const {
    return m_store->getInt(Keys::lastSpeedTesterDate);
}
void SharedPreferencesRepository::setLastSpeedTesterDate(std::int64_t milliseconds) {
    m_store->setInt(Keys::lastSpeedTesterDate, milliseconds);
}
std::optional<DateTime> SharedPreferencesRepository::getLastGeoipDownloadTime() const {
    const std::optional<std::string> stored = m_store->getString(Keys::lastGeoipDownloadTime);
    if (!stored) {
        return std::nullopt;
    }
    return UtcDateJsonConverter::fromJson(*stored);
}
void SharedPreferencesRepository::setLastGeoipDownloadTime(const DateTime& time) {
    m_store->setString(Keys::lastGeoipDownloadTime, time.toUtcIsoString());
}

// The current server and the connection notification.

std::optional<std::string> SharedPreferencesRepository::getCurrentVpnId() const {
    return m_store->getString(Keys::currentVpnId);
}
void SharedPreferencesRepository::setCurrentVpnId(std::string_view id) {
    m_store->setString(Keys::currentVpnId, id);
}
std::optional<std::int64_t> SharedPreferencesRepository::getLastVPNConnectionDate() const {
    return m_store->getInt(Keys::lastVPNConnectionDate);
}
void SharedPreferencesRepository::setLastVPNConnectionDate(std::int64_t milliseconds) {
    m_store->setInt(Keys::lastVPNConnectionDate, milliseconds);
}
bool SharedPreferencesRepository::removeLastVPNConnectionDate() {
    return m_store->remove(Keys::lastVPNConnectionDate);
}
std::optional<std::int64_t> SharedPreferencesRepository::getLastNotificationId() const {
    return m_store->getInt(Keys::lastNotificationId);
}
void SharedPreferencesRepository::setLastNotificationId(std::int64_t id) {
    m_store->setInt(Keys::lastNotificationId, id);
}
bool SharedPreferencesRepository::removeLastNotificationId() {
    return m_store->remove(Keys::lastNotificationId);
}
void SharedPreferencesRepository::setNotificationContentTitle(std::string_view text) {
    m_store->setString(Keys::notificationContentTitle, text);
}
void SharedPreferencesRepository::setNotificationContentText(std::string_view text) {
    m_store->setString(Keys::notificationContentText, text);
}
void SharedPreferencesRepository::setNotificationActionTitle(std::string_view text) {
    m_store->setString(Keys::notificationActionTitle, text);
}

// The signed-in account.

std::optional<std::string> SharedPreferencesRepository::getAuthEmail() const {
    return m_store->getString(Keys::authEmail);
}
std::optional<std::string> SharedPreferencesRepository::getAuthAccessToken() const {
    return getSecret(Keys::authAccessToken);
}
std::optional<std::string> SharedPreferencesRepository::getAuthRefreshToken() const {
    return getSecret(Keys::authRefreshToken);
}
std::optional<std::string> SharedPreferencesRepository::getAuthUsername() const {
    return m_store->getString(Keys::authUsername);
}
std::optional<std::string> SharedPreferencesRepository::getAuthCountry() const {
    return m_store->getString(Keys::authCountry);
}
std::optional<std::string> SharedPreferencesRepository::getAuthAvatarUrl() const {
    return m_store->getString(Keys::authAvatarUrl);
}
void SharedPreferencesRepository::setAuthSession(const AuthSession& session) {
    m_store->setString(Keys::authEmail, session.email);
    if (session.accessToken) {
        setSecret(Keys::authAccessToken, *session.accessToken);
    }
    if (session.refreshToken) {
        setSecret(Keys::authRefreshToken, *session.refreshToken);
    }
    if (session.username) {
        m_store->setString(Keys::authUsername, *session.username);
    }
    if (session.country) {
        m_store->setString(Keys::authCountry, *session.country);
    }
    if (session.avatarUrl) {
        m_store->setString(Keys::authAvatarUrl, *session.avatarUrl);
    }
}
bool SharedPreferencesRepository::batch(const std::function<void()>& body) {
    return m_store->batch(body);
}

void SharedPreferencesRepository::batchOrThrow(const std::function<void()>& body) {
    m_store->batchOrThrow(body);
}

bool SharedPreferencesRepository::clearAuthSession() {
    bool written = true;
    for (const std::string_view key :
         {Keys::authAccessToken, Keys::authRefreshToken, Keys::authEmail, Keys::authUsername,
          Keys::authCountry, Keys::authAvatarUrl}) {
        written = m_store->remove(key) && written;
    }
    return written;
}

// The last location look-up.

std::optional<Json> SharedPreferencesRepository::getMyLocationInfo() const {
    const std::optional<std::string> stored = m_store->getString(Keys::myLocationInfo);
    if (!stored) {
        return std::nullopt;
    }
    return StrictJson::parseObject(*stored);
}
void SharedPreferencesRepository::setMyLocationInfo(std::string_view jsonText) {
    m_store->setString(Keys::myLocationInfo, jsonText);
}
void SharedPreferencesRepository::setMyCountryCode(std::string_view code) {
    m_store->setString(Keys::myCountryCode, code);
}
void SharedPreferencesRepository::setMyIp(std::string_view address) {
    m_store->setString(Keys::myIp, address);
}

// Interface flags and the user's key.

bool SharedPreferencesRepository::isShowcaseTutorialShown(int tutorial) const {
    return m_store->getBool(tutorialKey(tutorial)).value_or(false);
}
void SharedPreferencesRepository::setShowcaseTutorialShown(int tutorial) {
    m_store->setBool(tutorialKey(tutorial), true);
}
void SharedPreferencesRepository::clearShowcaseTutorialShown(int tutorial) {
    m_store->setBool(tutorialKey(tutorial), false);
}
bool SharedPreferencesRepository::isAppRated() const {
    return m_store->getBool(Keys::appRated).value_or(false);
}
void SharedPreferencesRepository::setAppRated() {
    m_store->setBool(Keys::appRated, true);
}
bool SharedPreferencesRepository::isDebugViewMode() const {
    return m_store->getBool(Keys::debugViewMode).value_or(false);
}
void SharedPreferencesRepository::setDebugViewMode(bool value) {
    m_store->setBool(Keys::debugViewMode, value);
}
std::optional<std::string> SharedPreferencesRepository::getUserPrivateKey() const {
    return getSecret(Keys::userPrivateKey);
}
void SharedPreferencesRepository::setUserPrivateKey(std::string_view key) {
    setSecret(Keys::userPrivateKey, key);
}

std::optional<std::string> SharedPreferencesRepository::getKeptDesktopProxy() const {
    return getSecret(Keys::keptDesktopProxy);
}
void SharedPreferencesRepository::setKeptDesktopProxy(std::string_view settings) {
    setSecret(Keys::keptDesktopProxy, settings);
}
bool SharedPreferencesRepository::removeKeptDesktopProxy() {
    return m_store->remove(Keys::keptDesktopProxy);
}

bool SharedPreferencesRepository::clear() {
    return m_store->clear();
}
