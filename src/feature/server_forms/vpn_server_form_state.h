#pragma once

// What the manual server form holds: one variant per protocol with exactly the fields that
// protocol needs, replaced whole on every edit. `NoneFormState` is the form before a protocol is
// picked. Equal states have equal hashes (std::hash of the variant).

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "feature/server_forms/vpn_server_form_fields.h"
#include "feature/server_forms/vpn_server_form_variant.h"

SKARNELIO_FORM_VARIANT(VmessFormState, "vmess", VPNProtocol::vmess, SKARNELIO_VMESS_FORM_FIELDS)
SKARNELIO_FORM_VARIANT(VlessFormState, "vless", VPNProtocol::vless, SKARNELIO_VLESS_FORM_FIELDS)
SKARNELIO_FORM_VARIANT(TrojanFormState, "trojan", VPNProtocol::trojan, SKARNELIO_TROJAN_FORM_FIELDS)
SKARNELIO_FORM_VARIANT(ShadowsocksFormState, "shadowsocks", VPNProtocol::shadowsocks,
                       SKARNELIO_SHADOWSOCKS_FORM_FIELDS)
SKARNELIO_FORM_VARIANT(Socks5FormState, "socks5", VPNProtocol::socks, SKARNELIO_SOCKS5_FORM_FIELDS)
SKARNELIO_FORM_VARIANT(SshFormState, "ssh", VPNProtocol::ssh, SKARNELIO_SSH_FORM_FIELDS)
SKARNELIO_FORM_VARIANT(NoneFormState, "none", VPNProtocol::none, SKARNELIO_NONE_FORM_FIELDS)
SKARNELIO_FORM_VARIANT(WireguardFormState, "wireguard", VPNProtocol::wireguard,
                       SKARNELIO_WIREGUARD_FORM_FIELDS)
SKARNELIO_FORM_VARIANT(WarpFormState, "warp", VPNProtocol::warp, SKARNELIO_WARP_FORM_FIELDS)

using VpnServerFormState =
    std::variant<VmessFormState, VlessFormState, TrojanFormState, ShadowsocksFormState,
                 Socks5FormState, SshFormState, NoneFormState, WireguardFormState, WarpFormState>;

namespace ServerForm {

VPNProtocol vpnProtocol(const VpnServerFormState& state);
bool isPublic(const VpnServerFormState& state);
const std::optional<std::string>& uuid(const VpnServerFormState& state);

// The blank state of the protocol's variant (NoneFormState for none and skarnelio).
VpnServerFormState blank(VPNProtocol protocol);

}  // namespace ServerForm

// "VpnServerFormState.vmess(vpnProtocol: VPNProtocol.vmess, address: …, uuid: null)": every field
// by name in order, absent values as null. Passwords, user ids and private and preshared keys show
// as *** when set, so the text can go into a log or a test failure.
std::string toString(const VpnServerFormState& state);

#define SKARNELIO_FORM_STATE_SUPPORT(Name)                                     \
    std::string toString(const Name& state);                                   \
    inline std::ostream& operator<<(std::ostream& stream, const Name& state) { \
        return stream << toString(state);                                      \
    }                                                                          \
    template <>                                                                \
    struct std::hash<Name> {                                                   \
        std::size_t operator()(const Name& state) const noexcept;              \
    };
SKARNELIO_FORM_STATE_SUPPORT(VmessFormState)
SKARNELIO_FORM_STATE_SUPPORT(VlessFormState)
SKARNELIO_FORM_STATE_SUPPORT(TrojanFormState)
SKARNELIO_FORM_STATE_SUPPORT(ShadowsocksFormState)
SKARNELIO_FORM_STATE_SUPPORT(Socks5FormState)
SKARNELIO_FORM_STATE_SUPPORT(SshFormState)
SKARNELIO_FORM_STATE_SUPPORT(NoneFormState)
SKARNELIO_FORM_STATE_SUPPORT(WireguardFormState)
SKARNELIO_FORM_STATE_SUPPORT(WarpFormState)
#undef SKARNELIO_FORM_STATE_SUPPORT
