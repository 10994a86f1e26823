/*
 * Builds the local entry points of the core: SOCKS, HTTP and, with local DNS on, a loopback port
 * that forwards DNS queries to the remote server. The values that depend on parsing a port or
 * server setting are worked out before the first inbound is appended, so an error there leaves the
 * list unchanged.
 */
#include "core/utils/core_config/core_config_builder.h"

#include "core/utils/core_config/dns_server_address.h"
#include "core/utils/core_config/settings_port.h"

using namespace V2Ray;

void CoreConfigBuilder::prepareInbounds(const SettingsState& settings) {
    const int socksPort = settingsPort(settings.socksProxyPort(), "socksProxyPort");
    const int httpPort = settingsPort(settings.httpProxyPort(), "httpProxyPort");
    std::optional<Inbound> dnsInbound;
    if (settings.localDNS()) {
        // A port written in the server address wins over the separate remoteDnsPort setting.
        const auto remote =
            DnsServerAddress::require(settings.remoteDnsServer(), "remoteDnsServer");
        dnsInbound = Inbound{
            .listen = "127.0.0.1",
            .port = settingsPort(settings.localDnsPort(), "localDnsPort"),
            .protocol = "dokodemo-door",
            .settings = {.address = remote.host,
                         .network = "tcp,udp",
                         .port = remote.port.value_or(
                             settingsPort(settings.remoteDnsPort(), "remoteDnsPort"))},
            .tag = "dns-in",
        };
    }

    m_inbounds.push_back({
        .listen = settings.serverIp(),
        .port = socksPort,
        .protocol = "socks",
        .settings = {.auth = "noauth", .udp = true},
        .tag = "socks",
        .sniffing = settings.sniffing() ? Sniffing{.destOverride = {"http", "tls"}, .enabled = true}
                                        : Sniffing{.enabled = false},
    });
    m_inbounds.push_back({
        .listen = settings.serverIp(),
        .port = httpPort,
        .protocol = "http",
        .tag = "http",
    });
    // Appended last, so SOCKS and HTTP keep their places whether or not local DNS is on.
    if (dnsInbound) {
        m_inbounds.push_back(std::move(*dnsInbound));
    }
}
