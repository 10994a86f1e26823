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
// spells a key (PreferenceKeys holds them; the settings' keys are in the settings table, which
// reads and writes them through the by-kind accessors below). Getters answer from memory; setters
// return once the file is written. A write that fails is logged by the store and the value stays in
// memory; the removers report it. Getters throw TypeError when a key holds a value of another kind.
//
// Five values are secrets ("auth_access_token", "auth_refresh_token", the settings' "password",
// "user_private_key", and "kept_desktop_proxy", which may hold the password of the user's own
// proxy): they are stored sealed by the user's data protection behind a mark. A value
// without the mark is a plain value stored by an older version and is read as it is (it is sealed
// at its next set); a marked value that cannot be opened reads as absent, with a warning that names
// the key only. A secret's setter throws StateError, and stores nothing, when the protection is not
// available.
class SharedPreferencesRepository final {
public:
    SharedPreferencesRepository(std::shared_ptr<SharedPreferences> store,
                                std::shared_ptr<DataProtection> protection);
    Q_DISABLE_COPY_MOVE(SharedPreferencesRepository)

    // The settings' keys, each in one of the store's kinds: the settings table
    // (SettingsPreferences) holds the keys and converts the values. A secret text is sealed like
    // every secret.
    std::optional<bool> getFlag(std::string_view key) const;
    void setFlag(std::string_view key, bool value);
    std::optional<std::int64_t> getInteger(std::string_view key) const;
    void setInteger(std::string_view key, std::int64_t value);
    std::optional<std::string> getText(std::string_view key) const;
    void setText(std::string_view key, std::string_view value);
    std::optional<std::string> getSecretText(std::string_view key) const;
    void setSecretText(std::string_view key, std::string_view value);

    // Addresses and ranges joined by ","; an absent key and an empty text are no addresses.
    std::vector<std::string> getBypassResolvedIps() const;
    void setBypassResolvedIps(const std::vector<std::string>& addresses);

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
    // Written after every whole-list test; nothing reads it yet.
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
    // The same, throwing the failed write's error and undoing the batch
    // (SharedPreferences::batchOrThrow).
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
    std::shared_ptr<SharedPreferences> m_store;
    std::shared_ptr<DataProtection> m_protection;
    const Logger& m_logger;
};
