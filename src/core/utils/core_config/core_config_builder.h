#pragma once

// The build state of one server's core configuration and the steps that fill it. A VpnConfig owns
// one and runs the steps on its own specification map and protocol; the order is prepare (mux,
// outbounds, inbounds, routing, DNS), optionally the address rules, then initializeConfig, then
// configString as often as wanted. Each build uses a fresh object: mux, DNS and the configuration
// are set once, and a second set is a StateError.
//
// Every step is pure and synchronous and reports failures as typed errors whose texts name keys
// and settings, never their values.

#include <optional>
#include <string>
#include <vector>

#include "core/model/geo_country_rules.h"
#include "core/model/specification_map.h"
#include "core/model/v2ray/v2ray_config.h"
#include "core/model/vpn_protocol.h"
#include "core/settings/settings_state.h"
#include "core/utils/core_config/set_once.h"

class CoreConfigBuilder final {
public:
    // The fixed tags that the rest of the system and the core refer to.
    static constexpr std::string_view proxyTag = "proxy";
    static constexpr std::string_view directTag = "direct";
    static constexpr std::string_view blockTag = "block";
    static constexpr std::string_view fragmentTag = "fragment";

    CoreConfigBuilder() = default;

    void prepare(SpecificationMap& specification, VPNProtocol protocol,
                 const SettingsState& settings, const GeoCountryRules& countryRules);
    void prepareMux(const SettingsState& settings);
    // Appends the proxy outbound, then "direct", "block" and, when the settings ask for it,
    // "fragment". Without settings (the check of an imported link) the proxy outbound gets the
    // default mux. A Trojan specification without a security setting is given "tls".
    void prepareOutbound(SpecificationMap& specification, VPNProtocol protocol,
                         const SettingsState* settings = nullptr);
    void prepareInbounds(const SettingsState& settings);
    void prepareRouting(const SettingsState& settings, const GeoCountryRules& countryRules);
    void prepareDNS(const SettingsState& settings);
    // Sends the given addresses and domains around the proxy; only before initializeConfig, which
    // takes the routing section as it is then.
    void addVpnAddressesRuleToRouting(const std::vector<std::string>& addresses);
    // Moves the built parts into the configuration (set once).
    void initializeConfig(V2Ray::LogLevel logLevel = V2Ray::LogLevel::none);

    bool isMuxInitialized() const { return m_mux.isSet(); }
    const V2Ray::V2RayConfig& config() const { return m_config.get(); }
    // The configuration as compact JSON text.
    std::string configString() const;

    // The parts built so far; after initializeConfig they are the configuration's own.
    const std::vector<V2Ray::Outbound>& outbounds() const;
    const std::vector<V2Ray::Inbound>& inbounds() const;
    // Null before prepareRouting.
    const V2Ray::Routing* routing() const;
    const V2Ray::Mux& mux() const { return m_mux.get(); }

private:
    void applyCountryRules(std::vector<V2Ray::RoutingRule>& rules,
                           const GeoCountryRules& countryRules) const;

    std::vector<V2Ray::Outbound> m_outbounds;
    std::vector<V2Ray::Inbound> m_inbounds;
    std::optional<V2Ray::Routing> m_routing;
    std::optional<std::vector<Json>> m_fakeDnsPool;
    SetOnce<V2Ray::Mux> m_mux{"mux"};
    SetOnce<V2Ray::Dns> m_dns{"dns"};
    SetOnce<V2Ray::V2RayConfig> m_config{"config"};
};
