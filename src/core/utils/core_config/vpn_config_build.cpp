/*
 * Connects VpnConfig to the object that assembles the core configuration. Each method hands its
 * arguments to the method of the same name on m_build, so the results of the steps gather there.
 * Only prepare and prepareOutbound also pass this server's specification map and protocol.
 */
#include "core/utils/share_link/vpn_config.h"

// The core configuration half of VpnConfig: the steps run on this server's specification map and
// protocol.

void VpnConfig::prepare(const SettingsState& settings, const GeoCountryRules& countryRules) {
    m_build.prepare(m_vpnSpecification, m_protocol, settings, countryRules);
}

void VpnConfig::prepareMux(const SettingsState& settings) {
    m_build.prepareMux(settings);
}

// The settings come as a pointer, unlike in the other steps, and are passed on unchecked, null
// included.
void VpnConfig::prepareOutbound(const SettingsState* settingsState) {
    m_build.prepareOutbound(m_vpnSpecification, m_protocol, settingsState);
}

void VpnConfig::prepareInbounds(const SettingsState& settings) {
    m_build.prepareInbounds(settings);
}

void VpnConfig::prepareRouting(const SettingsState& settings, const GeoCountryRules& countryRules) {
    m_build.prepareRouting(settings, countryRules);
}

void VpnConfig::prepareDNS(const SettingsState& settings) {
    m_build.prepareDNS(settings);
}

void VpnConfig::addVpnAddressesRuleToRouting(const std::vector<std::string>& addresses) {
    m_build.addVpnAddressesRuleToRouting(addresses);
}

void VpnConfig::initializeConfig(V2Ray::LogLevel logLevel) {
    m_build.initializeConfig(logLevel);
}
