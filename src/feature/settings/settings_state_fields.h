#pragma once

// The fields of SettingsState, in the order of its wire form and text form, each with its type and
// the value used when nothing is stored for it. Everything SettingsState repeats per field is
// generated from this one list: X(name, type, default).
//
// The four ports are texts: they hold what the user typed, and readers convert them.
// The four rule lists are absent until the rule table has been loaded; readers treat absent as
// empty.

#define SKARNELIO_SETTINGS_STATE_FIELDS(X)                              \
    X(serverIp, std::string, "127.0.0.1")                               \
    X(socksProxyPort, std::string, "10810")                             \
    X(ipv6, bool, false)                                                \
    X(udpForwarding, bool, false)                                       \
    X(udpGateway, std::optional<std::string>, "127.0.0.1:7300")         \
    X(authUsernamePassword, bool, false)                                \
    X(username, std::optional<std::string>, std::nullopt)               \
    X(password, std::optional<std::string>, std::nullopt)               \
    X(route, std::string, "")                                           \
    X(remoteDnsServer, std::string, "1.1.1.1")                          \
    X(remoteDnsPort, std::string, "53")                                 \
    X(domesticDnsServer, std::string, "223.5.5.5")                      \
    X(connectOnBoot, bool, false)                                       \
    X(perAppProxy, bool, false)                                         \
    X(bypassMode, bool, false)                                          \
    X(sniffing, bool, true)                                             \
    X(httpProxyPort, std::string, "10811")                              \
    X(allowConnectionsFromLAN, bool, false)                             \
    X(allowInsecure, bool, false)                                       \
    X(domainStrategy, DomainStrategy, DomainStrategy::ipIfNonMatch)     \
    X(routingProxyRule, bool, false)                                    \
    X(bypassCountryRoutingRules, std::optional<TextList>, std::nullopt) \
    X(proxyRoutingRules, std::optional<TextList>, std::nullopt)         \
    X(bypassRoutingRules, std::optional<TextList>, std::nullopt)        \
    X(blockRoutingRules, std::optional<TextList>, std::nullopt)         \
    X(predefinedRules, PredefinedRules, PredefinedRules::globalProxy)   \
    X(adsBlocker, bool, false)                                          \
    X(localDNS, bool, false)                                            \
    X(fakeDNS, bool, false)                                             \
    X(localDnsPort, std::string, "10853")                               \
    X(fastestServersAutomatically, bool, true)                          \
    X(automaticallySwitchToAvailableVPN, bool, true)                    \
    X(appList, std::optional<TextList>, TextList{})                     \
    X(language, std::string, "en")                                      \
    X(socketTimeout, int, 1)                                            \
    X(httpGetTimeout, int, 1)                                           \
    X(httpSiteCheckerTimeout, int, 3)                                   \
    X(httpDownloadTimeout, int, 5)                                      \
    X(minimumIterationForSpeedTester, int, 15)                          \
    X(maximumIterationForSpeedTester, int, 250)                         \
    X(autoUpdateSubscriptionInterval, int, 1440)                        \
    X(deleteVPNsFromSubscriptionWithoutSpeed, bool, true)               \
    X(mux, bool, false)                                                 \
    X(muxTcpConnection, int, 8)                                         \
    X(muxXudpConnection, int, 0)                                        \
    X(muxQuicTunnel, std::optional<QUICMuxTunnel>, std::nullopt)        \
    X(tlsFragment, bool, false)                                         \
    X(tlsFragmentPackets, std::string, "tlshello")                      \
    X(tlsFragmentSize, std::string, "10-100")                           \
    X(tlsFragmentSleep, std::string, "50-200")                          \
    X(mode, ConnectionMode, defaultConnectionMode)
