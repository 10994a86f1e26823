#pragma once

#include <string_view>

// The keys of the preference store as stored. SharedPreferencesRepository reads and writes them;
// the few components that use the store directly take their key from here.
namespace PreferenceKeys {

// Connection and routing settings.
inline constexpr std::string_view serverIp = "server";
inline constexpr std::string_view socksProxyPort = "port";
inline constexpr std::string_view ipv6 = "ipv6";
inline constexpr std::string_view udpForwarding = "udp";
inline constexpr std::string_view authUsernamePassword = "userpw";
inline constexpr std::string_view route = "region";
inline constexpr std::string_view remoteDnsServer = "dns";
inline constexpr std::string_view remoteDnsPort = "dns_port";
inline constexpr std::string_view domesticDnsServer = "domestic_dns";
inline constexpr std::string_view autoConnectOnBoot = "auto";
inline constexpr std::string_view perAppProxy = "perapp";
inline constexpr std::string_view appBypassMode = "appbypass";
inline constexpr std::string_view udpGateway = "udpgw";
// The user name of the local proxy's authentication; the account's is authUsername.
inline constexpr std::string_view proxyUsername = "username";
inline constexpr std::string_view authPassword = "password";
inline constexpr std::string_view appList = "applist";
inline constexpr std::string_view httpProxyPort = "httpport";
inline constexpr std::string_view sniffing = "sniffing";
inline constexpr std::string_view allowConnectionsFromLAN = "allowConnectionsFromLAN";
inline constexpr std::string_view allowInsecure = "allowInsecure";
inline constexpr std::string_view domainStrategy = "domainStrategy";
inline constexpr std::string_view predefinedRules = "predefinedRules";
inline constexpr std::string_view routingProxyRule = "routingProxyRule";
inline constexpr std::string_view localDNS = "localDNS";
inline constexpr std::string_view fakeDNS = "fakeDNS";
inline constexpr std::string_view localDnsPort = "local_dns_port";
inline constexpr std::string_view currentLanguage = "current_language";
inline constexpr std::string_view mux = "mux";
inline constexpr std::string_view muxTcpConnection = "mux_tcp_connection";
inline constexpr std::string_view muxXudpConnection = "mux_xudp_connection";
inline constexpr std::string_view muxQuicTunnel = "mux_quic_tunnel";
inline constexpr std::string_view tlsFragment = "tls_fragment";
inline constexpr std::string_view tlsFragmentPackets = "tls_fragment_packets";
inline constexpr std::string_view tlsFragmentSize = "tls_fragment_size";
inline constexpr std::string_view tlsFragmentSleep = "tls_fragment_sleep";
inline constexpr std::string_view connectionMode = "connection_mode";
inline constexpr std::string_view adsBlocker = "adsBlocker";
inline constexpr std::string_view bypassResolvedIps = "bypassResolvedIps";

// Tester and subscription settings.
inline constexpr std::string_view socketTimeout = "socket_timeout_speed_tester";
inline constexpr std::string_view httpGetTimeout = "http_get_timeout_speed_tester";
inline constexpr std::string_view httpSiteCheckerTimeout =
    "http_get_site_checker_timeout_speed_tester";
inline constexpr std::string_view httpDownloadTimeout = "http_download_timeout_speed_tester";
inline constexpr std::string_view minimumIterationForSpeedTester =
    "minimum_iteration_for_speed_tester";
inline constexpr std::string_view maximumIterationForSpeedTester =
    "maximum_iteration_for_speed_tester";
inline constexpr std::string_view fastestServersAutomatically = "fastest_servers_automatically";
inline constexpr std::string_view automaticallySwitchToAvailableVPN =
    "automatically_switch_to_available_vpn";
inline constexpr std::string_view autoUpdateSubscriptionInterval =
    "auto_update_subscription_interval";
inline constexpr std::string_view deleteVPNsFromSubscriptionWithoutSpeed =
    "delete_vpns_from_subscription_without_speed";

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
