/*
 * Builds server specifications from flat text maps and answers simple questions about them. The
 * protocol factories share one helper, which copies address and port out of the map before the map
 * moves into the object. Reading stored JSON picks a protocol by name and ends in the same helper.
 * Transport and remark are read from the map at each call.
 */
#include "core/utils/share_link/vpn_config.h"

#include "base/text/utf16.h"
#include "core/utils/share_link/vpn_value_normalizers.h"

namespace {

// A character outside the basic plane takes two units, so a remark made of such emoji keeps at
// most 40 of them.
constexpr std::size_t remarkUnits = 80;

VpnConfig withProtocol(VPNProtocol protocol, SpecificationMap&& map) {
    // Both values are read before the map is moved from; they also stay in the map.
    std::string address = map.value("address");
    std::string port = map.value("port");
    return VpnConfig(std::move(address), std::move(port), protocol, std::move(map));
}

}  // namespace

VpnConfig::VpnConfig(std::string address, std::string port, VPNProtocol protocol,
                     SpecificationMap vpnSpecification)
    : m_vpnSpecification(std::move(vpnSpecification)),
      m_protocol(protocol),
      m_address(std::move(address)),
      m_port(std::move(port)) {}

VpnConfig VpnConfig::vmess(SpecificationMap map) {
    return withProtocol(VPNProtocol::vmess, std::move(map));
}
VpnConfig VpnConfig::vless(SpecificationMap map) {
    return withProtocol(VPNProtocol::vless, std::move(map));
}
VpnConfig VpnConfig::shadowsocks(SpecificationMap map) {
    return withProtocol(VPNProtocol::shadowsocks, std::move(map));
}
VpnConfig VpnConfig::trojan(SpecificationMap map) {
    return withProtocol(VPNProtocol::trojan, std::move(map));
}
VpnConfig VpnConfig::ssh(SpecificationMap map) {
    return withProtocol(VPNProtocol::ssh, std::move(map));
}
VpnConfig VpnConfig::wireguard(SpecificationMap map) {
    return withProtocol(VPNProtocol::wireguard, std::move(map));
}
VpnConfig VpnConfig::socks(SpecificationMap map) {
    return withProtocol(VPNProtocol::socks, std::move(map));
}
VpnConfig VpnConfig::warp(SpecificationMap map) {
    return withProtocol(VPNProtocol::warp, std::move(map));
}

VpnConfig VpnConfig::fromJson(std::string_view text) {
    SpecificationMap map = SpecificationMap::fromJsonText(text);
    const std::string protocol = map.value("protocol");
    for (VPNProtocol known :
         {VPNProtocol::vmess, VPNProtocol::vless, VPNProtocol::shadowsocks, VPNProtocol::trojan,
          VPNProtocol::ssh, VPNProtocol::wireguard, VPNProtocol::warp}) {
        // The match is exact, so a name in another case ends as socks.
        if (protocol == enumName(known)) {
            return withProtocol(known, std::move(map));
        }
    }
    return socks(std::move(map));
}

std::string VpnConfig::vpnSpecificationString() const {
    return m_vpnSpecification.toJsonText();
}

bool VpnConfig::runsOverUdp() const {
    if (m_protocol != VPNProtocol::vmess && m_protocol != VPNProtocol::vless &&
        m_protocol != VPNProtocol::trojan) {
        return false;
    }
    // A stored map may hold a raw value: "mkcp" has to become "kcp" before the comparison below.
    const std::string network =
        VpnValueNormalizers::normalizeNetwork(m_vpnSpecification.value("network"));
    return network == "kcp" || network == "quic";
}

std::optional<std::string> VpnConfig::remark() const {
    const std::string* ps = m_vpnSpecification.find("ps");
    // An empty "ps" is still a remark and gives an empty text.
    if (!ps) {
        return std::nullopt;
    }
    return truncateUtf16(*ps, remarkUnits);
}
