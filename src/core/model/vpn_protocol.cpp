/*
 * Answers questions about protocols from tables built at compile time out of the enumeration's
 * member list.
 */
#include "core/model/vpn_protocol.h"

#include <algorithm>
#include <array>

namespace VPNProtocols {
namespace {

constexpr auto members = enumMembers<VPNProtocol>();

constexpr std::array<std::string_view, members.size()> prefixes{
    "vmess://",     "trojan://",    "vless://", "ss://",        "socks://",
    "wireguard://", "wireguard://", "ssh://",   "skarnelio://", "none",
};

constexpr auto dropDown = [] {
    // One slot fewer than the members, because the filter drops exactly one: 10 members give 9
    // options. Dropping a second would leave a last slot with value 0, which is vmess.
    std::array<VPNProtocol, members.size() - 1> options{};
    std::copy_if(members.begin(), members.end(), options.begin(),
                 [](VPNProtocol p) { return p != VPNProtocol::skarnelio; });
    return options;
}();

}  // namespace

std::string_view prefix(VPNProtocol protocol) {
    return prefixes[static_cast<std::size_t>(protocol)];
}

const std::string& regex() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::string pattern = [] {
        std::string joined;
        for (VPNProtocol protocol : members) {
            if (protocol != VPNProtocol::none) {
                joined += joined.empty() ? "" : "|";
                joined += prefix(protocol);
            }
        }
        return joined;
    }();
    return pattern;
}

bool isNotValidUrl(std::string_view text) {
    return std::none_of(members.begin(), members.end(), [text](VPNProtocol protocol) {
        return protocol != VPNProtocol::none &&
               text.find(prefix(protocol)) != std::string_view::npos;
    });
}

std::span<const VPNProtocol> dropDownOptions() {
    return dropDown;
}

}  // namespace VPNProtocols
