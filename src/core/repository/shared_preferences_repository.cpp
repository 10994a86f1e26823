#include "core/repository/shared_preferences_repository.h"

#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/text/base64.h"
#include "base/text/separated_list.h"
#include "core/model/utc_date_json_converter.h"
#include "core/repository/data_protection.h"
#include "core/repository/preference_keys.h"
#include "core/repository/shared_preferences.h"

namespace Keys = PreferenceKeys;

namespace {

// Marks a sealed secret in the file; what follows is the base64 of the sealed bytes.
constexpr std::string_view sealedMark = "sealed:v1:";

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

std::optional<std::string> SharedPreferencesRepository::getSecretText(std::string_view key) const {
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

void SharedPreferencesRepository::setSecretText(std::string_view key, std::string_view value) {
    m_store->setString(key, std::string(sealedMark) + Base64::encode(m_protection->protect(value)));
}

// The settings' keys.

std::optional<bool> SharedPreferencesRepository::getFlag(std::string_view key) const {
    return m_store->getBool(key);
}
void SharedPreferencesRepository::setFlag(std::string_view key, bool value) {
    m_store->setBool(key, value);
}
std::optional<std::int64_t> SharedPreferencesRepository::getInteger(std::string_view key) const {
    return m_store->getInt(key);
}
void SharedPreferencesRepository::setInteger(std::string_view key, std::int64_t value) {
    m_store->setInt(key, value);
}
std::optional<std::string> SharedPreferencesRepository::getText(std::string_view key) const {
    return m_store->getString(key);
}
void SharedPreferencesRepository::setText(std::string_view key, std::string_view value) {
    m_store->setString(key, value);
}

std::vector<std::string> SharedPreferencesRepository::getBypassResolvedIps() const {
    return SeparatedList::split(m_store->getString(Keys::bypassResolvedIps).value_or(""), ',');
}
void SharedPreferencesRepository::setBypassResolvedIps(const std::vector<std::string>& addresses) {
    m_store->setString(Keys::bypassResolvedIps, SeparatedList::join(addresses, ','));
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
    return getSecretText(Keys::authAccessToken);
}
std::optional<std::string> SharedPreferencesRepository::getAuthRefreshToken() const {
    return getSecretText(Keys::authRefreshToken);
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
        setSecretText(Keys::authAccessToken, *session.accessToken);
    }
    if (session.refreshToken) {
        setSecretText(Keys::authRefreshToken, *session.refreshToken);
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
    return getSecretText(Keys::userPrivateKey);
}
void SharedPreferencesRepository::setUserPrivateKey(std::string_view key) {
    setSecretText(Keys::userPrivateKey, key);
}

std::optional<std::string> SharedPreferencesRepository::getKeptDesktopProxy() const {
    return getSecretText(Keys::keptDesktopProxy);
}
void SharedPreferencesRepository::setKeptDesktopProxy(std::string_view settings) {
    setSecretText(Keys::keptDesktopProxy, settings);
}
bool SharedPreferencesRepository::removeKeptDesktopProxy() {
    return m_store->remove(Keys::keptDesktopProxy);
}

bool SharedPreferencesRepository::clear() {
    return m_store->clear();
}
