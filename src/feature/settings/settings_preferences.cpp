#include "feature/settings/settings_preferences.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "base/errors/errors.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/utils/core_config/dns_server_address.h"
#include "feature/settings/settings_numbers.h"

namespace {

// A stored integer beyond an int is clamped to it, as a typed number is.
int clampedInt(std::optional<std::int64_t> stored, int fallback) {
    if (!stored) {
        return fallback;
    }
    return static_cast<int>(std::clamp<std::int64_t>(*stored, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

template <DescribedEnum E>
std::optional<E> storedMember(const std::optional<std::string>& name) {
    return name ? enumFromName<E>(*name) : std::nullopt;
}

int requirePort(const std::string& text, std::string_view field) {
    const std::optional<int> port = SettingsNumbers::port(text);
    if (!port) {
        throw FormatError(std::string(field) + " is not a port from 1 to 65535");
    }
    return *port;
}

}  // namespace

namespace SettingsPreferences {

SettingsState read(const SharedPreferencesRepository& p) {
    const SettingsState::Fields d;
    return SettingsState({
        .serverIp = p.getServerIp().value_or(d.serverIp),
        .socksProxyPort = std::to_string(p.getSocksProxyPort()),
        .ipv6 = p.isIpv6().value_or(d.ipv6),
        .udpForwarding = p.isUdpForwarding().value_or(d.udpForwarding),
        .udpGateway = p.getUdpGateway().value_or(*d.udpGateway),
        .authUsernamePassword = p.isAuthUsernamePassword().value_or(d.authUsernamePassword),
        .username = p.getProxyUsername(),
        .password = p.getAuthPassword(),
        .route = p.getRoute().value_or(d.route),
        .remoteDnsServer = p.getRemoteDnsServer().value_or(d.remoteDnsServer),
        .remoteDnsPort = std::to_string(p.getRemoteDnsPort()),
        .domesticDnsServer = p.getDomesticDnsServer().value_or(d.domesticDnsServer),
        .connectOnBoot = p.isAutoConnectOnBoot().value_or(d.connectOnBoot),
        .perAppProxy = p.isPerAppProxy().value_or(d.perAppProxy),
        .bypassMode = p.isAppBypassMode().value_or(d.bypassMode),
        .sniffing = p.isSniffing().value_or(d.sniffing),
        .httpProxyPort = std::to_string(p.getHttpProxyPort()),
        .allowConnectionsFromLAN =
            p.isAllowConnectionsFromLAN().value_or(d.allowConnectionsFromLAN),
        .allowInsecure = p.isAllowInsecure().value_or(d.allowInsecure),
        .domainStrategy =
            storedMember<DomainStrategy>(p.getDomainStrategy()).value_or(d.domainStrategy),
        .routingProxyRule = p.isRoutingProxyRule(),
        .predefinedRules =
            storedMember<PredefinedRules>(p.getPredefinedRules()).value_or(d.predefinedRules),
        .adsBlocker = p.isAdsBlockerEnabled(),
        .localDNS = p.isLocalDNS().value_or(d.localDNS),
        .fakeDNS = p.isFakeDNS().value_or(d.fakeDNS),
        .localDnsPort = std::to_string(p.getLocalDnsPort()),
        .fastestServersAutomatically = p.isFastestServersAutomatically(),
        .automaticallySwitchToAvailableVPN = p.isAutomaticallySwitchToAvailableVPN(),
        .appList = p.getAppList().value_or(SettingsState::TextList{}),
        .language = p.getCurrentLanguage(),
        .socketTimeout = clampedInt(p.getSocketTimeout(), d.socketTimeout),
        .httpGetTimeout = clampedInt(p.getHttpGetTimeout(), d.httpGetTimeout),
        .httpSiteCheckerTimeout =
            clampedInt(p.getHttpSiteCheckerTimeout(), d.httpSiteCheckerTimeout),
        .httpDownloadTimeout = clampedInt(p.getHttpDownloadTimeout(), d.httpDownloadTimeout),
        .minimumIterationForSpeedTester =
            clampedInt(p.getMinimumIterationForSpeedTester(), d.minimumIterationForSpeedTester),
        .maximumIterationForSpeedTester =
            clampedInt(p.getMaximumIterationForSpeedTester(), d.maximumIterationForSpeedTester),
        .autoUpdateSubscriptionInterval =
            clampedInt(p.getAutoUpdateSubscriptionInterval(), d.autoUpdateSubscriptionInterval),
        .deleteVPNsFromSubscriptionWithoutSpeed = p.isDeleteVPNsFromSubscriptionWithoutSpeed(),
        .mux = p.isMux(),
        .muxTcpConnection = clampedInt(p.getMuxTcpConnection(), d.muxTcpConnection),
        .muxXudpConnection = clampedInt(p.getMuxXudpConnection(), d.muxXudpConnection),
        .muxQuicTunnel = storedMember<QUICMuxTunnel>(p.getMuxQuicTunnel()),
        .tlsFragment = p.isTLSFragment(),
        .tlsFragmentPackets = p.getTLSFragmentPackets().value_or(d.tlsFragmentPackets),
        .tlsFragmentSize = p.getTLSFragmentSize().value_or(d.tlsFragmentSize),
        .tlsFragmentSleep = p.getTLSFragmentSleep().value_or(d.tlsFragmentSleep),
        .mode = storedMember<ConnectionMode>(p.getConnectionMode()).value_or(d.mode),
    });
}

void write(const SettingsState& s, SharedPreferencesRepository& p) {
    // A half-saved set of settings would mix old and new ports, so every port and DNS server is
    // checked before anything is written.
    const int socksPort = requirePort(s.socksProxyPort(), "socksProxyPort");
    const int remoteDnsPort = requirePort(s.remoteDnsPort(), "remoteDnsPort");
    const int httpPort = requirePort(s.httpProxyPort(), "httpProxyPort");
    const int localDnsPort = requirePort(s.localDnsPort(), "localDnsPort");
    // The core refuses every configuration over a DNS server it cannot read; the domestic one may
    // stay empty, since only a rule that needs it is left out then.
    DnsServerAddress::require(s.remoteDnsServer(), "remoteDnsServer");
    if (!s.domesticDnsServer().empty()) {
        DnsServerAddress::require(s.domesticDnsServer(), "domesticDnsServer");
    }

    // One write of the file for the whole record, which reaches the disk whole.
    p.batchOrThrow([&] {
        p.setServerIp(s.serverIp());
        p.setSocksProxyPort(socksPort);
        p.setIpv6(s.ipv6());
        p.setUdpForwarding(s.udpForwarding());
        p.setAuthUsernamePassword(s.authUsernamePassword());
        p.setRoute(s.route());
        p.setRemoteDnsServer(s.remoteDnsServer());
        p.setRemoteDnsPort(remoteDnsPort);
        p.setDomesticDnsServer(s.domesticDnsServer());
        p.setAutoConnectOnBoot(s.connectOnBoot());
        p.setPerAppProxy(s.perAppProxy());
        p.setAppBypassMode(s.bypassMode());
        if (s.udpGateway()) {
            p.setUdpGateway(*s.udpGateway());
        }
        if (s.username() && s.password()) {
            p.setAuthUsername(*s.username());
            p.setAuthPassword(*s.password());
        }
        if (s.appList()) {
            p.setAppList(*s.appList());
        }
        p.setHttpProxyPort(httpPort);
        p.setSniffing(s.sniffing());
        p.setAllowConnectionsFromLAN(s.allowConnectionsFromLAN());
        p.setAllowInsecure(s.allowInsecure());
        p.setDomainStrategy(enumName(s.domainStrategy()));
        p.setPredefinedRules(enumName(s.predefinedRules()));
        p.setRoutingProxyRule(s.routingProxyRule());
        p.setLocalDNS(s.localDNS());
        p.setFakeDNS(s.fakeDNS());
        p.setLocalDnsPort(localDnsPort);
        p.setFastestServersAutomatically(s.fastestServersAutomatically());
        p.setAutomaticallySwitchToAvailableVPN(s.automaticallySwitchToAvailableVPN());
        p.setLanguage(s.language());
        p.setSocketTimeout(s.socketTimeout());
        p.setHttpGetTimeout(s.httpGetTimeout());
        p.setHttpSiteCheckerTimeout(s.httpSiteCheckerTimeout());
        p.setHttpDownloadTimeout(s.httpDownloadTimeout());
        p.setMinimumIterationForSpeedTester(s.minimumIterationForSpeedTester());
        p.setMaximumIterationForSpeedTester(s.maximumIterationForSpeedTester());
        p.setAutoUpdateSubscriptionInterval(s.autoUpdateSubscriptionInterval());
        p.setDeleteVPNsFromSubscriptionWithoutSpeed(s.deleteVPNsFromSubscriptionWithoutSpeed());
        p.setMux(s.mux());
        p.setMuxTcpConnection(s.muxTcpConnection());
        p.setMuxXudpConnection(s.muxXudpConnection());
        p.setMuxQuicTunnel(s.muxQuicTunnel() ? enumName(*s.muxQuicTunnel()) : std::string_view());
        p.setTLSFragment(s.tlsFragment());
        p.setTLSFragmentPackets(s.tlsFragmentPackets());
        p.setTLSFragmentSize(s.tlsFragmentSize());
        p.setTLSFragmentSleep(s.tlsFragmentSleep());
        p.setConnectionMode(enumName(s.mode()));
        p.setAdsBlocker(s.adsBlocker());
    });
}

}  // namespace SettingsPreferences
