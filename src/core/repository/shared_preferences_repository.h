#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QtGlobal>

#include "base/json/strict_json.h"
#include "core/model/date_time.h"

class DataProtection;
class Logger;
class SharedPreferences;

// The typed facade over the preference store: one getter and one setter per key, so that no caller
// spells a key (PreferenceKeys holds them). Getters answer from memory; setters return once the
// file is written. A write that fails is logged by the store and the value stays in memory; the
// removers report it. Getters throw TypeError when a key holds a value of another kind.
//
// Five values are secrets ("auth_access_token", "auth_refresh_token", "password",
// "user_private_key", and "kept_desktop_proxy", which may hold the password of the user's own
// proxy): they are stored sealed by the user's data protection behind a mark. A value
// without the mark is a plain value stored by an older version and is read as it is (it is sealed
// at its next set); a marked value that cannot be opened reads as absent, with a warning that names
// the key only. A secret's setter throws StateError, and stores nothing, when the protection is not
// available.
//
// Enumerations (domain strategy, predefined rules, the QUIC handling and the connection mode) are
// stored by member name; their readers match the names.
class SharedPreferencesRepository final {
public:
    SharedPreferencesRepository(std::shared_ptr<SharedPreferences> store,
                                std::shared_ptr<DataProtection> protection);
    Q_DISABLE_COPY_MOVE(SharedPreferencesRepository)

    // Connection and routing settings.
    std::optional<std::string> getServerIp() const;
    void setServerIp(std::string_view value);
    std::int64_t getSocksProxyPort() const;  // 10810 when absent
    void setSocksProxyPort(std::int64_t value);
    std::optional<bool> isIpv6() const;
    void setIpv6(bool value);
    std::optional<bool> isUdpForwarding() const;
    void setUdpForwarding(bool value);
    std::optional<bool> isAuthUsernamePassword() const;
    void setAuthUsernamePassword(bool value);
    std::optional<std::string> getRoute() const;
    void setRoute(std::string_view value);
    std::optional<std::string> getRemoteDnsServer() const;
    void setRemoteDnsServer(std::string_view value);
    std::int64_t getRemoteDnsPort() const;  // 53 when absent
    void setRemoteDnsPort(std::int64_t value);
    std::optional<std::string> getDomesticDnsServer() const;
    void setDomesticDnsServer(std::string_view value);
    std::optional<bool> isAutoConnectOnBoot() const;
    void setAutoConnectOnBoot(bool value);
    std::optional<bool> isPerAppProxy() const;
    void setPerAppProxy(bool value);
    std::optional<bool> isAppBypassMode() const;
    void setAppBypassMode(bool value);
    std::optional<std::string> getUdpGateway() const;
    void setUdpGateway(std::string_view value);
    // The local proxy's user name ("username"), not the account's.
    std::optional<std::string> getProxyUsername() const;
    void setAuthUsername(std::string_view value);
    std::optional<std::string> getAuthPassword() const;  // secret
    void setAuthPassword(std::string_view value);
    // Stored joined by line feeds; an empty text is an empty list.
    std::optional<std::vector<std::string>> getAppList() const;
    void setAppList(const std::vector<std::string>& names);
    std::int64_t getHttpProxyPort() const;  // 10811 when absent
    void setHttpProxyPort(std::int64_t value);
    std::optional<bool> isSniffing() const;
    void setSniffing(bool value);
    std::optional<bool> isAllowConnectionsFromLAN() const;
    void setAllowConnectionsFromLAN(bool value);
    std::optional<bool> isAllowInsecure() const;
    void setAllowInsecure(bool value);
    std::optional<std::string> getDomainStrategy() const;
    void setDomainStrategy(std::string_view memberName);
    std::optional<std::string> getPredefinedRules() const;
    void setPredefinedRules(std::string_view memberName);
    bool isRoutingProxyRule() const;  // false when absent
    void setRoutingProxyRule(bool value);
    std::optional<bool> isLocalDNS() const;
    void setLocalDNS(bool value);
    std::optional<bool> isFakeDNS() const;
    void setFakeDNS(bool value);
    std::int64_t getLocalDnsPort() const;  // 10853 when absent
    void setLocalDnsPort(std::int64_t value);
    // The system's language (Utils::localeLanguage) when absent.
    std::string getCurrentLanguage() const;
    void setLanguage(std::string_view code);
    bool isMux() const;  // false when absent
    void setMux(bool value);
    std::optional<std::int64_t> getMuxTcpConnection() const;
    void setMuxTcpConnection(std::int64_t value);
    std::optional<std::int64_t> getMuxXudpConnection() const;
    void setMuxXudpConnection(std::int64_t value);
    std::optional<std::string> getMuxQuicTunnel() const;
    void setMuxQuicTunnel(std::string_view memberName);
    bool isTLSFragment() const;  // false when absent
    void setTLSFragment(bool value);
    std::optional<std::string> getTLSFragmentPackets() const;
    void setTLSFragmentPackets(std::string_view value);
    std::optional<std::string> getTLSFragmentSize() const;
    void setTLSFragmentSize(std::string_view value);
    std::optional<std::string> getTLSFragmentSleep() const;
    void setTLSFragmentSleep(std::string_view value);
    std::optional<std::string> getConnectionMode() const;
    void setConnectionMode(std::string_view memberName);
    bool isAdsBlockerEnabled() const;  // false when absent
    void setAdsBlocker(bool value);
    // Addresses and ranges joined by ","; an absent key and an empty text are no addresses.
    std::vector<std::string> getBypassResolvedIps() const;
    void setBypassResolvedIps(const std::vector<std::string>& addresses);

    // Tester and subscription settings.
    std::optional<std::int64_t> getSocketTimeout() const;  // seconds
    void setSocketTimeout(std::int64_t value);
    std::optional<std::int64_t> getHttpGetTimeout() const;
    void setHttpGetTimeout(std::int64_t value);
    std::optional<std::int64_t> getHttpSiteCheckerTimeout() const;
    void setHttpSiteCheckerTimeout(std::int64_t value);
    std::optional<std::int64_t> getHttpDownloadTimeout() const;
    void setHttpDownloadTimeout(std::int64_t value);
    std::optional<std::int64_t> getMinimumIterationForSpeedTester() const;
    void setMinimumIterationForSpeedTester(std::int64_t value);
    std::optional<std::int64_t> getMaximumIterationForSpeedTester() const;
    void setMaximumIterationForSpeedTester(std::int64_t value);
    bool isFastestServersAutomatically() const;  // true when absent
    void setFastestServersAutomatically(bool value);
    bool isAutomaticallySwitchToAvailableVPN() const;  // true when absent
    void setAutomaticallySwitchToAvailableVPN(bool value);
    std::optional<std::int64_t> getAutoUpdateSubscriptionInterval() const;  // minutes
    void setAutoUpdateSubscriptionInterval(std::int64_t value);
    bool isDeleteVPNsFromSubscriptionWithoutSpeed() const;  // true when absent
    void setDeleteVPNsFromSubscriptionWithoutSpeed(bool value);

    // Times of periodic actions, in milliseconds since the Unix epoch. Start-up writes the
    // installation dates directly on the store.
    std::optional<std::int64_t> getInstallationDate() const;
    std::optional<std::int64_t> getUpdateInstallationDate(std::string_view version) const;
    void debugSetUpdateInstallationDate(std::string_view version, std::int64_t milliseconds);
    std::optional<std::int64_t> getLastShownInterstitialAdDate() const;
    void debugSetLastShownInterstitialAdDate(std::int64_t milliseconds);
    std::optional<std::int64_t> getLastCheckedUpdateSubscriptionsDate() const;
    void setLastCheckedUpdateSubscriptionsDate(std::int64_t milliseconds);
    std::optional<std::int64_t> getLastAppUpdateDialogDate() const;
    void setLastAppUpdateDialogDate(std::int64_t milliseconds);
    std::optional<std::int64_t> getLastDownloadSpeedTesterDate() const;
    void setLastDownloadSpeedTesterDate(std::int64_t milliseconds);
    std::optional<std::int64_t> getLastSpeedTesterDate() const;
    void setLastSpeedTesterDate(std::int64_t milliseconds);
    // Stored as UTC ISO-8601 text; FormatError when the stored text is no date.
    std::optional<DateTime> getLastGeoipDownloadTime() const;
    void setLastGeoipDownloadTime(const DateTime& time);

    // The current server and the connection notification. The removers give whether the file
    // was written.
    std::optional<std::string> getCurrentVpnId() const;
    void setCurrentVpnId(std::string_view id);
    std::optional<std::int64_t> getLastVPNConnectionDate() const;
    void setLastVPNConnectionDate(std::int64_t milliseconds);
    bool removeLastVPNConnectionDate();
    std::optional<std::int64_t> getLastNotificationId() const;
    void setLastNotificationId(std::int64_t id);
    bool removeLastNotificationId();
    void setNotificationContentTitle(std::string_view text);
    void setNotificationContentText(std::string_view text);
    void setNotificationActionTitle(std::string_view text);

    // The signed-in account, written and removed only together.
    struct AuthSession {
        std::string email;
        std::optional<std::string> accessToken;
        std::optional<std::string> refreshToken;
        std::optional<std::string> username;
        std::optional<std::string> country;
        std::optional<std::string> avatarUrl;
    };
    std::optional<std::string> getAuthEmail() const;
    std::optional<std::string> getAuthAccessToken() const;   // secret
    std::optional<std::string> getAuthRefreshToken() const;  // secret
    std::optional<std::string> getAuthUsername() const;
    std::optional<std::string> getAuthCountry() const;
    std::optional<std::string> getAuthAvatarUrl() const;
    // Writes the e-mail address, then each given value; a value not given keeps what is stored.
    void setAuthSession(const AuthSession& session);
    // Removes the six account keys; the proxy user name stays. Gives whether every write succeeded.
    bool clearAuthSession();

    // Runs `body` with the file written once at its end (SharedPreferences::batch).
    bool batch(const std::function<void()>& body);
    // The same, throwing the failed write's error (SharedPreferences::batchOrThrow).
    void batchOrThrow(const std::function<void()>& body);

    // The last location look-up. FormatError when the stored text is no JSON, TypeError when it
    // is no object.
    std::optional<Json> getMyLocationInfo() const;
    void setMyLocationInfo(std::string_view jsonText);
    void setMyCountryCode(std::string_view code);
    void setMyIp(std::string_view address);

    // Interface flags and the user's key. Tutorial 1 is the first; any other number the second.
    bool isShowcaseTutorialShown(int tutorial) const;  // false when absent
    void setShowcaseTutorialShown(int tutorial);
    void clearShowcaseTutorialShown(int tutorial);
    bool isAppRated() const;  // false when absent
    void setAppRated();
    bool isDebugViewMode() const;  // false when absent
    void setDebugViewMode(bool value);
    std::optional<std::string> getUserPrivateKey() const;  // secret
    void setUserPrivateKey(std::string_view key);

    // The desktop's own proxy settings as the system proxy kept them before it first pointed the
    // desktop at the local proxy (secret); absent while the desktop has its own. The remover
    // gives whether the file was written.
    std::optional<std::string> getKeptDesktopProxy() const;
    void setKeptDesktopProxy(std::string_view settings);
    bool removeKeptDesktopProxy();

    // Removes every key of the store, also those other components keep there.
    bool clear();

private:
    std::optional<std::string> getSecret(std::string_view key) const;
    void setSecret(std::string_view key, std::string_view value);

    std::shared_ptr<SharedPreferences> m_store;
    std::shared_ptr<DataProtection> m_protection;
    const Logger& m_logger;
};
