#pragma once

#include <string_view>

// The keys of the preference store as stored, but the settings' own, which the settings table holds
// (core/settings/settings_state_fields.h). SharedPreferencesRepository reads and writes them;
// the few components that use the store directly take their key from here.
namespace PreferenceKeys {

// The addresses the by-pass rules resolve to, written after the settings are saved.
inline constexpr std::string_view bypassResolvedIps = "bypassResolvedIps";

// Times of periodic actions: milliseconds since the Unix epoch, but lastGeoipDownloadTime, an
// ISO-8601 text.
inline constexpr std::string_view installationDate = "installation_date_timestamp";
// Followed by the application version.
inline constexpr std::string_view updateInstallationDatePrefix = "installationDate_";
inline constexpr std::string_view lastShownInterstitialAdDate = "last_shown_interstitial_ad_date";
inline constexpr std::string_view lastCheckedUpdateSubscriptions =
    "last_checked_update_subscriptions";
inline constexpr std::string_view lastAppUpdateDialogDate = "last_app_update_dialog_date";
inline constexpr std::string_view lastDownloadSpeedTesterDate = "last_download_speed_tester_date";
inline constexpr std::string_view lastSpeedTesterDate = "last_speed_tester_date";
inline constexpr std::string_view lastGeoipDownloadTime = "last_geoip_download_time";

// The current server and the connection notification.
inline constexpr std::string_view currentVpnId = "current_vpn_id";
inline constexpr std::string_view lastVPNConnectionDate = "last_vpn_connection_date";
inline constexpr std::string_view lastNotificationId = "last_notification_id";
inline constexpr std::string_view notificationContentTitle = "notification_content_title";
inline constexpr std::string_view notificationContentText = "notification_content_text";
inline constexpr std::string_view notificationActionTitle = "notification_action_title";

// The signed-in account.
inline constexpr std::string_view authEmail = "auth_email";
inline constexpr std::string_view authAccessToken = "auth_access_token";
inline constexpr std::string_view authRefreshToken = "auth_refresh_token";
inline constexpr std::string_view authUsername = "auth_username";
inline constexpr std::string_view authCountry = "auth_country";
inline constexpr std::string_view authAvatarUrl = "auth_avatar_url";

// The last location look-up.
inline constexpr std::string_view myLocationInfo = "my_location_info";
inline constexpr std::string_view myCountryCode = "my_location_opened_first";
inline constexpr std::string_view myIp = "my_ip_opened_first";

// Interface flags and the user's key.
inline constexpr std::string_view firstTutorialShown = "is_showcase_first_tutorial";
inline constexpr std::string_view secondTutorialShown = "is_showcase_second_tutorial";
inline constexpr std::string_view appRated = "is_app_rated";
inline constexpr std::string_view debugViewMode = "debug_view_mode";
inline constexpr std::string_view userPrivateKey = "user_private_key";
// The desktop's own proxy settings, kept while the desktop points at the local proxy.
inline constexpr std::string_view keptDesktopProxy = "kept_desktop_proxy";
// Read by start-up and the start button; nothing in the application writes it.
inline constexpr std::string_view adMobInitialized = "ad_mob_initialized";

}  // namespace PreferenceKeys
