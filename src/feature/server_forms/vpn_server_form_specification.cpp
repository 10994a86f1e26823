/*
 * Translates between the form's state variants and the key-value maps that servers are stored as.
 * toSpecification visits the state and picks the `write` overload for its type; fromSpecification
 * picks the `read` specialisation by protocol. MapWriter and MapReader hold the rules for absent
 * values, flags and enum texts, so the two directions have to use the same keys and wire values. A
 * key renamed on one side only would lose its field when a saved server is opened again. The none
 * and warp states are read but not written.
 */
#include "feature/server_forms/vpn_server_form_specification.h"

#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/utils/share_link/specification_entries.h"

namespace ServerFormSpecification {

namespace {

using OptionalText = ServerForm::OptionalText;
using TextList = ServerForm::TextList;

// Appends the entries of a map in the order they are written.
class MapWriter final {
public:
    void put(std::string key, std::string value) { m_map.set(std::move(key), std::move(value)); }
    // Absent and empty differ: an absent value writes no key, while an empty text writes the key
    // with an empty value. MapReader::copied keeps the same distinction.
    void putIfPresent(std::string key, const OptionalText& value) {
        if (value) {
            put(std::move(key), *value);
        }
    }
    // Stores the wire value, not the member's name. MapReader::optionalMember searches by that
    // same value.
    template <class E>
    void putMember(std::string key, const std::optional<E>& member) {
        if (member) {
            put(std::move(key), std::string(wireValue(*member)));
        }
    }
    // Three cases: no key when unset, otherwise "true" or "false". Writing "false" for an unset
    // flag would lose the difference.
    void putFlag(std::string key, const std::optional<bool>& flag) {
        if (flag) {
            put(std::move(key), *flag ? "true" : "false");
        }
    }
    // Called last by the writers whose map closes with these two keys. SOCKS places its login
    // between them and therefore writes them one by one.
    void putEnd(VPNProtocol protocol, bool isPublic) {
        put("protocol", std::string(enumName(protocol)));
        putPrivate(isPublic);
    }
    // The stored key has the opposite sense of the field: isPublic true is written as "false".
    // MapReader::isPublic turns it back.
    void putPrivate(bool isPublic) { put("private", isPublic ? "false" : "true"); }
    // Moves the map out, so it has to be the last call on a writer.
    SpecificationMap take() { return std::move(m_map); }

private:
    SpecificationMap m_map;
};

// An absent list gives "0,0,0", but a present, empty one gives an empty text. The elements "1",
// "2", "3" give "1,2,3", the comma going before each element except the first.
std::string joined(const std::optional<TextList>& reserved) {
    if (!reserved) {
        return "0,0,0";
    }
    std::string out;
    for (std::size_t i = 0; i < reserved->size(); ++i) {
        out += i == 0 ? "" : ",";
        out += (*reserved)[i];
    }
    return out;
}

// The transport keys between "path" and the end that VMess, VLESS and Trojan write alike.
template <class Variant>
void putSecurity(MapWriter& out, const Variant& state) {
    out.putIfPresent("serverName", state.sni);
    out.putMember("alpn", state.alpn);
    out.putMember("fingerprint", state.fingerprint);
    out.putFlag("allowInsecure", state.allowInsecure);
    out.putIfPresent("publicKey", state.publicKey);
    out.putIfPresent("shortId", state.shortId);
    out.putIfPresent("spiderX", state.spiderX);
}

// Address, port and id are written even when empty, whereas optional fields appear only when set.
// Two securities must not be mixed up: `security` goes to "usersSecurity" and `tls` to
// "settingsSecurity".
SpecificationMap write(const VmessFormState& s) {
    MapWriter out;
    out.put("address", s.address);
    out.put("port", s.port);
    out.putIfPresent("alterId", s.alterId);
    out.putIfPresent("host", s.requestHost);
    out.put("id", s.id);
    out.put("network", std::string(wireValue(s.network)));
    out.putIfPresent("path", s.path);
    out.putIfPresent("ps", s.remark);
    out.put("usersSecurity", std::string(wireValue(s.security)));
    out.putMember("settingsSecurity", s.tls);
    // The form may hold the head type by member name; it is converted here, on writing, and not
    // when it is read.
    out.putIfPresent("type", storedHeadType(s.headType));
    putSecurity(out, s);
    out.putEnd(s.vpnProtocol, s.isPublic);
    return out.take();
}

// The order of the keys is this protocol's own, with "encryption" first and "flow" after "type".
// Moving a put changes the order of the written map.
SpecificationMap write(const VlessFormState& s) {
    MapWriter out;
    out.put("encryption", s.encryption);
    out.put("address", s.address);
    out.put("port", s.port);
    out.put("id", s.id);
    out.putIfPresent("ps", s.remark);
    out.putIfPresent("host", s.requestHost);
    out.put("network", std::string(wireValue(s.network)));
    out.putIfPresent("path", s.path);
    out.putMember("settingsSecurity", s.tls);
    out.putIfPresent("type", storedHeadType(s.headType));
    out.putMember("flow", s.flow);
    putSecurity(out, s);
    out.putEnd(s.vpnProtocol, s.isPublic);
    return out.take();
}

SpecificationMap write(const TrojanFormState& s) {
    MapWriter out;
    out.put("address", s.address);
    out.put("port", s.port);
    out.put("password", s.password);
    out.putIfPresent("host", s.requestHost);
    out.put("network", std::string(wireValue(s.network)));
    out.putIfPresent("path", s.path);
    out.putIfPresent("ps", s.remark);
    out.putMember("settingsSecurity", s.tls);
    out.putIfPresent("type", storedHeadType(s.headType));
    putSecurity(out, s);
    out.putEnd(s.vpnProtocol, s.isPublic);
    return out.take();
}

// The remark is written even when absent, as an empty text. Read back, it is present and empty,
// unlike in the three writers above, where an absent remark stays absent. SOCKS, SSH and WireGuard
// do the same.
SpecificationMap write(const ShadowsocksFormState& s) {
    MapWriter out;
    out.put("address", s.address);
    out.put("port", s.port);
    out.put("method", std::string(wireValue(s.security)));
    out.put("password", s.password);
    out.put("ps", s.remark.value_or(""));
    out.putEnd(s.vpnProtocol, s.isPublic);
    return out.take();
}

SpecificationMap write(const Socks5FormState& s) {
    MapWriter out;
    out.put("address", s.address);
    out.put("port", s.port);
    out.put("ps", s.remark.value_or(""));
    // Not left to putEnd, because "user" and "password" come between the protocol and "private".
    // Both are left out when unset, so a server without a login reads back without one.
    out.put("protocol", std::string(enumName(s.vpnProtocol)));
    out.putIfPresent("user", s.username);
    out.putIfPresent("password", s.password);
    out.putPrivate(s.isPublic);
    return out.take();
}

// User and password are plain texts here, not optionals, so their keys are written even when
// empty.
SpecificationMap write(const SshFormState& s) {
    MapWriter out;
    out.put("address", s.address);
    out.put("port", s.port);
    out.put("user", s.username);
    out.put("password", s.password);
    out.put("ps", s.remark.value_or(""));
    out.putEnd(s.vpnProtocol, s.isPublic);
    return out.take();
}

SpecificationMap write(const WireguardFormState& s) {
    MapWriter out;
    out.put("address", s.address);
    out.put("port", s.port);
    out.put("secretKey", s.secretKey);
    out.put("publicKey", s.publicKey);
    // An empty preshared key is treated like an absent one and gets no key in the map.
    if (s.presharedKey && !s.presharedKey->empty()) {
        out.put("presharedKey", *s.presharedKey);
    }
    // The defaults apply to absent values only: no reserved list becomes "0,0,0" and no mtu
    // becomes "1420", while a present, empty mtu is written as it is. After a save and a reload,
    // the defaults appear as real values in the form.
    out.put("reserved", joined(s.reserved));
    out.put("localAddress", s.localAddress.value_or(""));
    out.put("mtu", s.mtu.value_or("1420"));
    out.put("ps", s.remark.value_or(""));
    out.putEnd(s.vpnProtocol, s.isPublic);
    return out.take();
}

// Reads the keys of one map.
class MapReader final {
public:
    explicit MapReader(const SpecificationMap& map) : m_map(map) {}

    std::string text(std::string_view key) const { return m_map.value(key); }
    // The fallback is for a missing key only; a key stored with an empty value returns the empty
    // text.
    std::string textOr(std::string_view key, std::string fallback) const {
        const std::string* value = m_map.find(key);
        return value ? *value : std::move(fallback);
    }
    OptionalText copied(std::string_view key) const {
        const std::string* value = m_map.find(key);
        return value ? OptionalText(*value) : std::nullopt;
    }
    // The first member with the stored wire value; `fallback` when the key is missing or no member
    // has it.
    template <class E>
    E member(std::string_view key, E fallback) const {
        return memberWithWireValue<E>(text(key)).value_or(fallback);
    }
    // Only for a present key: the member with the stored wire value, else absent.
    template <class E>
    std::optional<E> optionalMember(std::string_view key) const {
        // A missing key and an unknown value both end as absent, so putMember writes no key for
        // either at the next save.
        const std::string* value = m_map.find(key);
        return value ? memberWithWireValue<E>(*value) : std::nullopt;
    }
    // A stored security also matches by member name, so "none" reads as none.
    std::optional<TLSType> tls() const {
        const std::string* value = m_map.find("settingsSecurity");
        if (!value) {
            return std::nullopt;
        }
        // Tests the wire value and the name of each member before moving on, and the first match
        // wins. A text that fits neither gives the same result as a missing key.
        for (TLSType member : enumMembers<TLSType>()) {
            if (wireValue(member) == *value || enumName(member) == *value) {
                return member;
            }
        }
        return std::nullopt;
    }
    std::optional<bool> flag(std::string_view key) const {
        return SpecificationEntries::flag(m_map, key);
    }
    std::optional<TextList> reserved() const {
        const std::string* value = m_map.find("reserved");
        if (!value) {
            return std::nullopt;
        }
        // Empty parts are kept so that positions hold: "1,,3" gives three elements with an empty
        // one in the middle, and an empty text gives one empty element.
        TextList elements;
        for (const QString& element :
             QString::fromStdString(*value).split(QLatin1Char(','), Qt::KeepEmptyParts)) {
            elements.push_back(element.toStdString());
        }
        return elements;
    }
    // A map without "private" is a public server; only "true" makes it private.
    bool isPublic() const { return text("private") != "true"; }

private:
    // Only a reference: the map has to outlive the reader. fromSpecification meets this by
    // finishing all reads before it returns.
    const SpecificationMap& m_map;
};

// Fills the fields that VMess, VLESS and Trojan share; each `read` adds its own afterwards. The
// network is not optional in the state, so a missing or unknown one becomes tcp, while the other
// enum fields stay absent.
template <class Variant>
void readTransport(const MapReader& in, Variant& s) {
    s.network = in.member("network", NetworkType::tcp);
    s.remark = in.copied("ps");
    s.headType = in.copied("type");
    s.requestHost = in.copied("host");
    s.path = in.copied("path");
    s.tls = in.tls();
    s.sni = in.copied("serverName");
    s.fingerprint = in.optionalMember<Fingerprint>("fingerprint");
    s.alpn = in.optionalMember<Alpn>("alpn");
    s.allowInsecure = in.flag("allowInsecure");
    s.publicKey = in.copied("publicKey");
    s.shortId = in.copied("shortId");
    s.spiderX = in.copied("spiderX");
}

// Declared without a body, so a variant that lacks a specialisation fails the build instead of
// being read wrongly. The type occurs only in the result, and callers must name it, as in
// read<SshFormState>.
template <class Variant>
Variant read(const MapReader& in, std::optional<std::string> id);

template <>
VmessFormState read(const MapReader& in, std::optional<std::string> id) {
    VmessFormState s{.address = in.text("address"), .port = in.text("port"), .id = in.text("id")};
    // A missing or unknown "usersSecurity" becomes auto_, since the state needs a member here.
    s.security = in.member("usersSecurity", VmessSecurity::auto_);
    readTransport(in, s);
    s.alterId = in.copied("alterId");
    s.isPublic = in.isPublic();
    s.uuid = std::move(id);
    return s;
}

template <>
VlessFormState read(const MapReader& in, std::optional<std::string> id) {
    VlessFormState s{.address = in.text("address"), .port = in.text("port"), .id = in.text("id")};
    readTransport(in, s);
    // "none" stands in for a missing key only; a stored empty encryption stays empty, for the form
    // check to see.
    s.encryption = in.textOr("encryption", "none");
    s.flow = in.optionalMember<VlessFlow>("flow");
    s.isPublic = in.isPublic();
    s.uuid = std::move(id);
    return s;
}

template <>
TrojanFormState read(const MapReader& in, std::optional<std::string> id) {
    TrojanFormState s{
        .address = in.text("address"), .port = in.text("port"), .password = in.text("password")};
    readTransport(in, s);
    s.isPublic = in.isPublic();
    s.uuid = std::move(id);
    return s;
}

// Designated initialisers must follow the order in which the struct declares its fields, so
// reordering the struct means reordering these lines. An unknown or missing "method" becomes none.
template <>
ShadowsocksFormState read(const MapReader& in, std::optional<std::string> id) {
    return {.address = in.text("address"),
            .port = in.text("port"),
            .password = in.text("password"),
            .security = in.member("method", ShadowSocksSecurity::none),
            .remark = in.copied("ps"),
            .isPublic = in.isPublic(),
            .uuid = std::move(id)};
}

// User and password are copied as optionals, the counterpart of putIfPresent in the SOCKS writer.
template <>
Socks5FormState read(const MapReader& in, std::optional<std::string> id) {
    return {.address = in.text("address"),
            .port = in.text("port"),
            .remark = in.copied("ps"),
            .username = in.copied("user"),
            .password = in.copied("password"),
            .isPublic = in.isPublic(),
            .uuid = std::move(id)};
}

template <>
SshFormState read(const MapReader& in, std::optional<std::string> id) {
    return {.address = in.text("address"),
            .port = in.text("port"),
            .username = in.text("user"),
            .password = in.text("password"),
            .remark = in.copied("ps"),
            .isPublic = in.isPublic(),
            .uuid = std::move(id)};
}

// WireGuard and WARP read the same keys; only WireGuard has a preshared key.
template <class Variant>
Variant readWireGuardKeys(const MapReader& in, std::optional<std::string> id) {
    Variant s{.address = in.text("address"),
              .port = in.text("port"),
              .publicKey = in.text("publicKey"),
              .secretKey = in.text("secretKey")};
    // The requires-expression asks at compile time whether the variant has this field. For
    // WarpFormState the branch is discarded, so the missing member is no error.
    if constexpr (requires { s.presharedKey; }) {
        s.presharedKey = in.copied("presharedKey");
    }
    s.remark = in.copied("ps");
    // Absent reserved and mtu values stay absent in the state; the WireGuard writer puts in the
    // defaults.
    s.reserved = in.reserved();
    s.localAddress = in.copied("localAddress");
    s.mtu = in.copied("mtu");
    s.isPublic = in.isPublic();
    s.uuid = std::move(id);
    return s;
}

template <>
WireguardFormState read(const MapReader& in, std::optional<std::string> id) {
    return readWireGuardKeys<WireguardFormState>(in, std::move(id));
}

template <>
WarpFormState read(const MapReader& in, std::optional<std::string> id) {
    return readWireGuardKeys<WarpFormState>(in, std::move(id));
}

}  // namespace

// Replaces the member name of wechatVideo by its wire value. Other texts and an absent head type
// pass unchanged, so a value already in stored form can go through again.
std::optional<std::string> storedHeadType(const std::optional<std::string>& headType) {
    if (headType && *headType == enumName(KCPQUICHeadType::wechatVideo)) {
        return std::string(wireValue(KCPQUICHeadType::wechatVideo));
    }
    return headType;
}

// The discarded branch matters: none and warp have no `write` overload, and a plain if would not
// compile. decay_t strips the const reference, without which is_same_v would not match. submit
// takes the absent result as nothing to save.
std::optional<SpecificationMap> toSpecification(const VpnServerFormState& state) {
    return std::visit(
        [](const auto& variant) -> std::optional<SpecificationMap> {
            using Variant = std::decay_t<decltype(variant)>;
            if constexpr (std::is_same_v<Variant, NoneFormState> ||
                          std::is_same_v<Variant, WarpFormState>) {
                return std::nullopt;
            } else {
                return write(variant);
            }
        },
        state);
}

// The protocol argument alone picks the variant; the map's "protocol" entry is not consulted. `id`
// becomes the uuid, and without one the form stands for a new server.
VpnServerFormState fromSpecification(VPNProtocol protocol, const SpecificationMap& map,
                                     std::optional<std::string> id) {
    const MapReader in(map);
    switch (protocol) {
        case VPNProtocol::vmess:
            return read<VmessFormState>(in, std::move(id));
        case VPNProtocol::vless:
            return read<VlessFormState>(in, std::move(id));
        case VPNProtocol::trojan:
            return read<TrojanFormState>(in, std::move(id));
        case VPNProtocol::shadowsocks:
            return read<ShadowsocksFormState>(in, std::move(id));
        case VPNProtocol::socks:
            return read<Socks5FormState>(in, std::move(id));
        case VPNProtocol::ssh:
            return read<SshFormState>(in, std::move(id));
        case VPNProtocol::wireguard:
            return read<WireguardFormState>(in, std::move(id));
        case VPNProtocol::warp:
            return read<WarpFormState>(in, std::move(id));
        case VPNProtocol::skarnelio:
        case VPNProtocol::none:
            break;
    }
    // Reached for skarnelio and none, which have no fields to read; the map and the id are then
    // ignored.
    return NoneFormState{};
}

}  // namespace ServerFormSpecification
