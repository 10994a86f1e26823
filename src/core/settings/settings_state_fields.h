#pragma once

// The settings table: every field of SettingsState, in the order of its wire form and text form,
// with all that is repeated per field generated from it. A row is
// X(name, type, default, storage, key, written):
// - default: the value when nothing is stored for the field;
// - storage: how the field is kept in the preference store (a kind of SettingStorage), and key the
//   store's key for it, unchanged since the first version; NotStored for the four rule lists;
// - written: the field's place in the order in which a save writes the keys, which is the member
//   order of a new preference file (1 to 47; a new setting takes the next number).
//
// The four ports are texts: they hold what the user typed, and readers convert them.
// The four rule lists are absent until the rule table has been loaded; readers treat absent as
// empty.

#define SKARNELIO_SETTINGS_STATE_FIELDS(X)                                                         \
    X(serverIp, std::string, "127.0.0.1", Text, "server", 1)                                       \
    X(socksProxyPort, std::string, "10810", Port, "port", 2)                                       \
    X(ipv6, bool, false, Flag, "ipv6", 3)                                                          \
    X(udpForwarding, bool, false, Flag, "udp", 4)                                                  \
    X(udpGateway, std::optional<std::string>, "127.0.0.1:7300", OptionalText, "udpgw", 13)         \
    X(authUsernamePassword, bool, false, Flag, "userpw", 5)                                        \
    X(username, std::optional<std::string>, std::nullopt, ProxyUsername, "username", 14)           \
    X(password, std::optional<std::string>, std::nullopt, ProxyPassword, "password", 15)           \
    X(route, std::string, "", Text, "region", 6)                                                   \
    X(remoteDnsServer, std::string, "1.1.1.1", DnsServer, "dns", 7)                                \
    X(remoteDnsPort, std::string, "53", Port, "dns_port", 8)                                       \
    X(domesticDnsServer, std::string, "223.5.5.5", OptionalDnsServer, "domestic_dns", 9)           \
    X(connectOnBoot, bool, false, Flag, "auto", 10)                                                \
    X(perAppProxy, bool, false, Flag, "perapp", 11)                                                \
    X(bypassMode, bool, false, Flag, "appbypass", 12)                                              \
    X(sniffing, bool, true, Flag, "sniffing", 18)                                                  \
    X(httpProxyPort, std::string, "10811", Port, "httpport", 17)                                   \
    X(allowConnectionsFromLAN, bool, false, Flag, "allowConnectionsFromLAN", 19)                   \
    X(allowInsecure, bool, false, Flag, "allowInsecure", 20)                                       \
    X(domainStrategy, DomainStrategy, DomainStrategy::ipIfNonMatch, Member, "domainStrategy", 21)  \
    X(routingProxyRule, bool, false, Flag, "routingProxyRule", 23)                                 \
    X(bypassCountryRoutingRules, std::optional<TextList>, std::nullopt, NotStored, "", 0)          \
    X(proxyRoutingRules, std::optional<TextList>, std::nullopt, NotStored, "", 0)                  \
    X(bypassRoutingRules, std::optional<TextList>, std::nullopt, NotStored, "", 0)                 \
    X(blockRoutingRules, std::optional<TextList>, std::nullopt, NotStored, "", 0)                  \
    X(predefinedRules, PredefinedRules, PredefinedRules::globalProxy, Member, "predefinedRules",   \
      22)                                                                                          \
    X(adsBlocker, bool, false, Flag, "adsBlocker", 47)                                             \
    X(localDNS, bool, false, Flag, "localDNS", 24)                                                 \
    X(fakeDNS, bool, false, Flag, "fakeDNS", 25)                                                   \
    X(localDnsPort, std::string, "10853", Port, "local_dns_port", 26)                              \
    X(fastestServersAutomatically, bool, true, Flag, "fastest_servers_automatically", 27)          \
    X(automaticallySwitchToAvailableVPN, bool, true, Flag,                                         \
      "automatically_switch_to_available_vpn", 28)                                                 \
    X(appList, std::optional<TextList>, TextList{}, Lines, "applist", 16)                          \
    X(language, std::string, "en", LanguageCode, "current_language", 29)                           \
    X(socketTimeout, int, 1, WholeNumber, "socket_timeout_speed_tester", 30)                       \
    X(httpGetTimeout, int, 1, WholeNumber, "http_get_timeout_speed_tester", 31)                    \
    X(httpSiteCheckerTimeout, int, 3, WholeNumber, "http_get_site_checker_timeout_speed_tester",   \
      32)                                                                                          \
    X(httpDownloadTimeout, int, 5, WholeNumber, "http_download_timeout_speed_tester", 33)          \
    X(minimumIterationForSpeedTester, int, 15, WholeNumber, "minimum_iteration_for_speed_tester",  \
      34)                                                                                          \
    X(maximumIterationForSpeedTester, int, 250, WholeNumber, "maximum_iteration_for_speed_tester", \
      35)                                                                                          \
    X(autoUpdateSubscriptionInterval, int, 1440, WholeNumber, "auto_update_subscription_interval", \
      36)                                                                                          \
    X(deleteVPNsFromSubscriptionWithoutSpeed, bool, true, Flag,                                    \
      "delete_vpns_from_subscription_without_speed", 37)                                           \
    X(mux, bool, false, Flag, "mux", 38)                                                           \
    X(muxTcpConnection, int, 8, WholeNumber, "mux_tcp_connection", 39)                             \
    X(muxXudpConnection, int, 0, WholeNumber, "mux_xudp_connection", 40)                           \
    X(muxQuicTunnel, std::optional<QUICMuxTunnel>, std::nullopt, Member, "mux_quic_tunnel", 41)    \
    X(tlsFragment, bool, false, Flag, "tls_fragment", 42)                                          \
    X(tlsFragmentPackets, std::string, "tlshello", Text, "tls_fragment_packets", 43)               \
    X(tlsFragmentSize, std::string, "10-100", Text, "tls_fragment_size", 44)                       \
    X(tlsFragmentSleep, std::string, "50-200", Text, "tls_fragment_sleep", 45)                     \
    X(mode, ConnectionMode, defaultConnectionMode, Member, "connection_mode", 46)
