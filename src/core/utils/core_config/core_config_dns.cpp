/*
 * Builds the DNS section: the remote server from the settings, preceded by the fake DNS server
 * when local and fake DNS are both on, and a fixed host mapping.
 */
#include "core/utils/core_config/core_config_builder.h"

#include "core/utils/core_config/dns_server_address.h"
#include "core/utils/core_config/regional_api_domain.h"

void CoreConfigBuilder::prepareDNS(const SettingsState& settings) {
    const bool fakeDns = settings.localDNS() && settings.fakeDNS();
    std::vector<Json> servers;
    if (fakeDns) {
        servers.push_back(Json{{"address", "fakedns"}, {"domains", Json::array({"geosite:cn"})}});
    }
    servers.push_back(
        DnsServerAddress::require(settings.remoteDnsServer(), "remoteDnsServer").coreEntry());
    m_dns.set({
        .hosts = {{"domain:" + std::string(RegionalApiDomain::regional),
                   std::string(RegionalApiDomain::global)}},
        .servers = std::move(servers),
    });
    // Same condition as the server entry, so neither appears alone. The /15 range holds 131072
    // addresses, enough for the pool of 10000.
    if (fakeDns) {
        m_fakeDnsPool = std::vector<Json>{Json{{"ipPool", "198.18.0.0/15"}, {"poolSize", 10000}}};
    }
}
