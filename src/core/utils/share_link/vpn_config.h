#pragma once

// A server specification and what is made of it. The specification half reads share links and
// stored specifications into the flat text map that describes a server; the core configuration
// half (declared after it) builds the proxy core's configuration from that map and the settings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/specification_map.h"
#include "core/model/vpn_protocol.h"
#include "core/utils/core_config/core_config_builder.h"

class VpnConfig final {
public:
    VpnConfig(std::string address, std::string port, VPNProtocol protocol,
              SpecificationMap vpnSpecification);

    // One per protocol: address and port from the map ("" when missing), the map kept as it is.
    static VpnConfig vmess(SpecificationMap vpnSpecification);
    static VpnConfig vless(SpecificationMap vpnSpecification);
    static VpnConfig shadowsocks(SpecificationMap vpnSpecification);
    static VpnConfig trojan(SpecificationMap vpnSpecification);
    static VpnConfig ssh(SpecificationMap vpnSpecification);
    static VpnConfig wireguard(SpecificationMap vpnSpecification);
    static VpnConfig socks(SpecificationMap vpnSpecification);
    static VpnConfig warp(SpecificationMap vpnSpecification);

    // One share link: vmess://, vless://, ss://, trojan://, ssh://, wireguard://, and socks:// or
    // any text without a scheme as a SOCKS address. Throws FormatError ("Unsupported url format"
    // for a vless, trojan or wireguard link without a query), TypeError, RangeError, or
    // ArgumentError for another scheme and for a Shadowsocks plugin (both named); the messages
    // name the failing part of the link, never its secrets. FormatError for a link longer than
    // InputLimits::shareLinkBytes.
    static VpnConfig parse(std::string_view link);
    // A stored specification (the JSON text of a map): the factory of its "protocol" entry, socks
    // for any other or none. FormatError for text that is no JSON, TypeError for no object.
    static VpnConfig fromJson(std::string_view text);

    const SpecificationMap& vpnSpecification() const { return m_vpnSpecification; }
    VPNProtocol protocol() const { return m_protocol; }
    const std::string& address() const { return m_address; }
    const std::string& port() const { return m_port; }

    // The map as compact JSON text, in its order: what a server record stores.
    std::string vpnSpecificationString() const;
    // Whether the server's transport is mKCP or QUIC, which listen on UDP only: a TCP connect to
    // its port says nothing about it.
    bool runsOverUdp() const;
    // The "ps" entry cut to 80 UTF-16 units (never inside a surrogate pair); nothing without one.
    std::optional<std::string> remark() const;

    // --- Core configuration -----------------------------------------------------------------
    // Connecting: prepare, initializeConfig(info), configString. Checking an imported link:
    // prepareOutbound() alone. Routing addresses around the tunnel: prepare,
    // addVpnAddressesRuleToRouting, initializeConfig, configString. A VpnConfig is prepared and
    // initialised once; a second prepare or initializeConfig is a StateError. See
    // CoreConfigBuilder for the steps.

    void prepare(const SettingsState& settings, const GeoCountryRules& countryRules);
    void prepareMux(const SettingsState& settings);
    // Without settings the proxy outbound gets the default mux and no fragment outbound follows.
    // A Trojan specification without a security setting is given "tls" in vpnSpecification.
    // This is also the import's check: an empty or control-character address, a port outside
    // 1-65535 and a Shadowsocks method that is no cipher fail, naming the key.
    void prepareOutbound(const SettingsState* settingsState = nullptr);
    void prepareInbounds(const SettingsState& settings);
    void prepareRouting(const SettingsState& settings, const GeoCountryRules& countryRules);
    void prepareDNS(const SettingsState& settings);
    void addVpnAddressesRuleToRouting(const std::vector<std::string>& addresses);
    void initializeConfig(V2Ray::LogLevel logLevel = V2Ray::LogLevel::none);
    bool isMuxInitialized() const { return m_build.isMuxInitialized(); }
    const V2Ray::V2RayConfig& config() const { return m_build.config(); }
    // The configuration as compact JSON text, the same each time.
    std::string configString() const { return m_build.configString(); }
    // The parts built so far, for the callers that need more than the text.
    const CoreConfigBuilder& build() const { return m_build; }

private:
    SpecificationMap m_vpnSpecification;
    VPNProtocol m_protocol;
    std::string m_address;
    std::string m_port;
    CoreConfigBuilder m_build;
};
