/*
 * Prefers a non-empty remark; otherwise an address holding a colon gets brackets, keeping the port
 * distinct, as in "[fe80::1]:443".
 */
#include "core/utils/vpn_name.h"

namespace VpnName {

std::string of(const Vpn& vpn) {
    if (vpn.remark && !vpn.remark->empty()) {
        return *vpn.remark;
    }
    const std::string address = vpn.yourIpDisplay();
    const bool ipv6 = address.find(':') != std::string::npos;
    return (ipv6 ? "[" + address + "]" : address) + ":" + std::to_string(vpn.port);
}

}  // namespace VpnName
