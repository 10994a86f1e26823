/*
 * Turns form states into log text and hashes, and gives uniform access to whichever variant a
 * state holds. Both the text and the hash come from the variant's forEachField, so a field added
 * to a field list reaches them without a change here. The functions for the whole state pick the
 * variant with std::visit, while the macro at the end gives each variant type its own text and
 * hash.
 */
#include "feature/server_forms/vpn_server_form_state.h"

#include <string_view>
#include <type_traits>

#include "core/model/value_hash.h"
#include "core/model/value_text.h"

namespace {

// Fields whose values are credentials: their text form says only whether they are set.
bool isSecretField(std::string_view name) {
    // Names are compared whole, so uuid does not match id and is printed in clear. A new
    // credential field must be added here, or its value shows up in the text.
    return name == "password" || name == "id" || name == "secretKey" || name == "presharedKey";
}

// An optional is unwrapped by one recursive call. An absent value gives null, an empty one nothing
// and a filled one ***, so neither the text nor its length is revealed.
template <class T>
void appendSecret(std::string& out, const T& value) {
    if constexpr (isOptionalValue<T>) {
        if (!value) {
            out += "null";
            return;
        }
        appendSecret(out, *value);
    } else {
        out += value.empty() ? "" : "***";
    }
}

// The separator is empty for the first field and a comma afterwards, which leaves no trailing
// comma.
template <class Variant>
std::string variantText(const Variant& state) {
    std::string out = "VpnServerFormState.";
    out += Variant::variantName;
    out += '(';
    const char* separator = "";
    state.forEachField([&](std::string_view name, const auto& value) {
        out += separator;
        out += name;
        out += ": ";
        // The type test has to be made at compile time: the visitor is instantiated for every
        // field type, and appendSecret would not compile for a bool, which has no empty().
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string> ||
                      std::is_same_v<std::decay_t<decltype(value)>, std::optional<std::string>>) {
            if (isSecretField(name)) {
                appendSecret(out, value);
            } else {
                appendValueText(out, value);
            }
        } else {
            appendValueText(out, value);
        }
        separator = ", ";
    });
    out += ')';
    return out;
}

// Field names are left out of the hash. Equal states visit equal values in the same order from the
// same seed, which keeps equal states at equal hashes.
template <class Variant>
std::size_t variantHash(const Variant& state) {
    std::size_t seed = recordHashSeed<Variant>();
    state.forEachField([&](std::string_view, const auto& value) { combineValueHash(seed, value); });
    return seed;
}

}  // namespace

namespace ServerForm {

VPNProtocol vpnProtocol(const VpnServerFormState& state) {
    return std::visit([](const auto& variant) { return variant.vpnProtocol; }, state);
}

bool isPublic(const VpnServerFormState& state) {
    return std::visit([](const auto& variant) { return variant.isPublic; }, state);
}

// The reference points into state, so it must not outlive it or be kept across the assignment of
// another variant. The lambda spells out its return type because plain deduction would return a
// copy and leave the reference dangling.
const std::optional<std::string>& uuid(const VpnServerFormState& state) {
    return std::visit(
        [](const auto& variant) -> const std::optional<std::string>& { return variant.uuid; },
        state);
}

VpnServerFormState blank(VPNProtocol protocol) {
    switch (protocol) {
        case VPNProtocol::vmess:
            return VmessFormState{};
        case VPNProtocol::vless:
            return VlessFormState{};
        case VPNProtocol::trojan:
            return TrojanFormState{};
        case VPNProtocol::shadowsocks:
            return ShadowsocksFormState{};
        case VPNProtocol::socks:
            return Socks5FormState{};
        case VPNProtocol::ssh:
            return SshFormState{};
        case VPNProtocol::wireguard:
            return WireguardFormState{};
        case VPNProtocol::warp:
            return WarpFormState{};
        // Neither has fields to fill in, so blank(skarnelio) gives a state whose vpnProtocol is
        // none.
        case VPNProtocol::skarnelio:
        case VPNProtocol::none:
            break;
    }
    return NoneFormState{};
}

}  // namespace ServerForm

std::string toString(const VpnServerFormState& state) {
    return std::visit([](const auto& variant) { return variantText(variant); }, state);
}

// Defines what the header's macro of the same name declares. The hash is noexcept, so an exception
// while hashing ends the program.
#define SKARNELIO_FORM_STATE_SUPPORT(Name)                                      \
    std::string toString(const Name& state) {                                   \
        return variantText(state);                                              \
    }                                                                           \
    std::size_t std::hash<Name>::operator()(const Name& state) const noexcept { \
        return variantHash(state);                                              \
    }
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
