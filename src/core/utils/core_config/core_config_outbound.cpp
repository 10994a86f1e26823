/*
 * Turns a server's specification map into the outbounds of the core. The protocol selects one of
 * three shapes of settings: a server with a user list, a plain server entry, or a WireGuard peer.
 * Helpers read the map's texts, fail with an error that names the key, or fill in a default. The
 * proxy outbound made from this is followed by the fixed outbounds that routing rules refer to by
 * tag.
 */
#include "core/utils/core_config/core_config_builder.h"

#include <algorithm>

#include "base/errors/errors.h"
#include "core/utils/core_config/proxy_stream_settings.h"
#include "core/utils/core_config/shadowsocks_methods.h"
#include "core/utils/integer_text.h"
#include "core/utils/share_link/link_text.h"
#include "core/utils/share_link/specification_entries.h"
#include "core/utils/share_link/vpn_value_normalizers.h"

using namespace V2Ray;

namespace {

using TextList = std::vector<std::string>;

// Only a missing key fails here; an empty value passes, and callers that cannot use one check for
// it themselves. The reference points to the text found in the specification, so it must not
// outlive that entry.
const std::string& required(const SpecificationMap& specification, std::string_view key) {
    const std::string* value = specification.find(key);
    if (!value) {
        throw FormatError("Missing key \"" + std::string(key) + "\"");
    }
    return *value;
}

// A host the core can dial: not empty, no control characters (a NUL would cut it short).
const std::string& requiredAddress(const SpecificationMap& specification) {
    const std::string& address = required(specification, "address");
    if (address.empty()) {
        throw FormatError("Key \"address\" is empty");
    }
    // The cast matters where char is signed: the bytes of a non-ASCII name would be negative and
    // count as control characters.
    if (std::any_of(address.begin(), address.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; })) {
        throw FormatError("Key \"address\" holds a control character");
    }
    return address;
}

// Tells two failures apart. "abc" is a FormatError, while "0", "70000" and a run of digits too
// long for an int are a RangeError, since they are numbers but not ports.
int portNumber(const std::string& text) {
    const auto port = parseDecimalInt(text);
    // The test for empty is needed because all_of is true for an empty range.
    const bool digitsOnly = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (!port && !digitsOnly) {
        throw FormatError("Key \"port\" is not a decimal number");
    }
    if (!port || *port < 1 || *port > 65535) {
        throw RangeError("Key \"port\" is not a port from 1 to 65535");
    }
    return *port;
}

int requiredPort(const SpecificationMap& specification) {
    return portNumber(required(specification, "port"));
}

// "host:port" as the core reads an endpoint; an IPv6 address goes in brackets.
std::string endpoint(const std::string& address, const std::string& port) {
    // A text that already starts with a bracket is left alone, so it is not bracketed twice. "::1"
    // with "443" gives "[::1]:443".
    if (address.find(':') != std::string::npos && !address.starts_with('[')) {
        return "[" + address + "]:" + port;
    }
    return address + ":" + port;
}

// The fallback stands in for a missing key only; a key with an empty value yields the empty text.
std::string textOr(const SpecificationMap& specification, std::string_view key,
                   std::string_view fallback) {
    const std::string* value = specification.find(key);
    return value ? *value : std::string(fallback);
}

// Settings for VMess and VLESS: one server with one user. Address and port must be present and
// valid. The encryption text of VMess is taken as written, "none" when missing, while that of
// VLESS goes through its normalizer.
OutboundSettings vnextSettings(const SpecificationMap& specification, VPNProtocol protocol) {
    const std::string& address = requiredAddress(specification);
    const int port = requiredPort(specification);
    const std::string encryption =
        protocol == VPNProtocol::vmess
            ? textOr(specification, "encryption", "none")
            : VpnValueNormalizers::normalizeVlessEncryption(specification.value("encryption"));
    return {.vnext = std::vector<VNext>{{
                .address = address,
                .port = port,
                .users = {{
                    .alterId = parseDecimalInt(specification.value("alterId")),
                    .encryption = encryption,
                    .flow = VpnValueNormalizers::normalizeVlessFlow(protocol,
                                                                    specification.value("flow")),
                    .id = VpnValueNormalizers::normalizeUuid(specification.value("id")),
                    .security = textOr(specification, "usersSecurity", "auto"),
                }},
            }}};
}

// Settings for Trojan, Shadowsocks, SOCKS and SSH: a single server entry. Only address and port
// are required here.
OutboundSettings serverSettings(const SpecificationMap& specification, VPNProtocol protocol) {
    // The method is checked for Shadowsocks alone and only when the key is present; a
    // specification without it gets the fallback below.
    if (const std::string* method = specification.find("method");
        method && protocol == VPNProtocol::shadowsocks && !ShadowsocksMethods::contains(*method)) {
        throw ArgumentError("Shadowsocks method " + LinkText::quotedName(*method) +
                            " is not supported");
    }
    Server server{
        .address = requiredAddress(specification),
        .method = textOr(specification, "method", "chacha20-poly1305"),
        .password = specification.value("password"),
        .port = requiredPort(specification),
        .user = SpecificationEntries::optional(specification, "user"),
    };
    const bool carriesCredentials = protocol == VPNProtocol::socks || protocol == VPNProtocol::ssh;
    // The user list is written only when name and password are both filled; with one of them empty
    // the server entry has no list.
    if (carriesCredentials && !specification.value("user").empty() &&
        !specification.value("password").empty()) {
        server.users = std::vector<User>{
            {.user = specification.value("user"), .pass = specification.value("password")}};
    }
    return {.servers = std::vector<Server>{std::move(server)}};
}

// "5-10" gives 5 and 10; a part that is no number gives no value, a text without "-" fails.
std::pair<std::optional<int>, std::optional<int>> range(const SpecificationMap& specification,
                                                        std::string_view key) {
    const std::string text = specification.value(key);
    if (text.empty()) {
        return {};
    }
    const TextList parts = SpecificationEntries::split(text, '-');
    // Parts after the second are ignored: "1-2-3" gives 1 and 2.
    if (parts.size() < 2) {
        throw RangeError("Key \"" + std::string(key) + "\" is not a range of two numbers");
    }
    return {parseDecimalInt(parts[0]), parseDecimalInt(parts[1])};
}

// Settings for WireGuard and WARP, which share one shape: a single peer plus the local side's key,
// addresses and MTU. The public key is the one entry that must be present.
OutboundSettings wireGuardSettings(const SpecificationMap& specification) {
    const std::string port = specification.value("port");
    // Called only for its errors: the endpoint takes the port as text, so the number is not kept.
    if (!port.empty()) {
        portNumber(port);
    }
    OutboundSettings settings{
        .peers = std::vector<Peer>{{
            .endpoint = endpoint(specification.value("address"), port),
            .publicKey = required(specification, "publicKey"),
            .presharedKey = SpecificationEntries::optional(specification, "presharedKey"),
        }},
        .secretKey = SpecificationEntries::optional(specification, "secretKey"),
    };
    if (const std::string localAddress = specification.value("localAddress");
        !localAddress.empty()) {
        settings.address = SpecificationEntries::split(localAddress, ',');
    }
    settings.mtu = parseDecimalInt(specification.value("mtu"));
    if (const std::string reserved = specification.value("reserved"); !reserved.empty()) {
        std::vector<int> bytes;
        // A part that is no number becomes 0 instead of being dropped, which keeps the others in
        // their positions: "1,x,3" gives 1, 0, 3.
        for (const std::string& part : SpecificationEntries::split(reserved, ',')) {
            bytes.push_back(parseDecimalInt(part).value_or(0));
        }
        settings.reserved = std::move(bytes);
    }
    const auto [minCount, maxCount] = range(specification, "count");
    const auto [minSize, maxSize] = range(specification, "size");
    const auto [minDelay, maxDelay] = range(specification, "delay");
    const std::optional<std::string> mode = SpecificationEntries::nonEmpty(specification, "mode");
    // One minimum or a mode is enough to write the section. A maximum alone is not: "x-10" for the
    // count has no minimum and by itself adds nothing.
    if (minCount || minSize || minDelay || mode) {
        settings.fakePackets = FakePackets{.minCount = minCount,
                                           .maxCount = maxCount,
                                           .minSize = minSize,
                                           .maxSize = maxSize,
                                           .minDelay = minDelay,
                                           .maxDelay = maxDelay,
                                           .mode = mode};
    }
    return settings;
}

// Picks the settings builder by protocol. A protocol without one gives no value, and
// prepareOutbound then appends its proxy outbound without settings.
std::optional<OutboundSettings> proxySettings(const SpecificationMap& specification,
                                              VPNProtocol protocol) {
    switch (protocol) {
        case VPNProtocol::vmess:
        case VPNProtocol::vless:
            return vnextSettings(specification, protocol);
        case VPNProtocol::trojan:
        case VPNProtocol::shadowsocks:
        case VPNProtocol::socks:
        case VPNProtocol::ssh:
            return serverSettings(specification, protocol);
        case VPNProtocol::wireguard:
        case VPNProtocol::warp:
            return wireGuardSettings(specification);
        default:
            return std::nullopt;
    }
}

// Connects directly like the "direct" outbound, but splits the traffic as the three fragment
// settings say. Their texts are passed on as they stand.
Outbound fragmentOutbound(const SettingsState& settings) {
    return {
        .protocol = "freedom",
        .tag = std::string(CoreConfigBuilder::fragmentTag),
        .settings =
            OutboundSettings{
                .fragment = OrderedMap<std::string>{{"packets", settings.tlsFragmentPackets()},
                                                    {"length", settings.tlsFragmentSize()},
                                                    {"interval", settings.tlsFragmentSleep()}}},
        .streamSettings =
            StreamSettings{.security = TLSType::none,
                           .sockopt = OrderedMap<Json>{{"TcpNoDelay", true}, {"mark", 255}}},
    };
}

}  // namespace

void CoreConfigBuilder::prepareOutbound(SpecificationMap& specification, VPNProtocol protocol,
                                        const SettingsState* settings) {
    // Settings and stream settings are built before the first outbound is appended, so a
    // specification that fails leaves the list as it was.
    std::optional<OutboundSettings> outboundSettings = proxySettings(specification, protocol);
    std::optional<StreamSettings> streamSettings;
    // The other protocols get no stream settings. Without a settings object, insecure connections
    // count as not allowed.
    if (protocol == VPNProtocol::vmess || protocol == VPNProtocol::vless ||
        protocol == VPNProtocol::trojan) {
        streamSettings =
            proxyStreamSettings(specification, protocol, settings && settings->allowInsecure());
    }
    // The core knows WARP only as WireGuard, so both are written under that protocol name.
    const bool wireGuard = protocol == VPNProtocol::wireguard || protocol == VPNProtocol::warp;

    // The proxy must be the first outbound of the list: the core sends traffic that matches no
    // routing rule to the first one.
    m_outbounds.push_back({
        .protocol = wireGuard ? "wireguard" : std::string(enumName(protocol)),
        .tag = std::string(proxyTag),
        .settings = std::move(outboundSettings),
        .streamSettings = std::move(streamSettings),
        // The check of an imported link runs without prepareMux.
        .mux = isMuxInitialized() ? m_mux.get()
                                  : Mux{.concurrency = 8, .enabled = false, .xudpConcurrency = 0},
    });
    m_outbounds.push_back(
        {.protocol = "freedom", .tag = std::string(directTag), .settings = OutboundSettings{}});
    // With the "http" type the core answers a blocked connection with a short HTTP response before
    // closing it.
    m_outbounds.push_back(
        {.protocol = "blackhole",
         .tag = std::string(blockTag),
         .settings = OutboundSettings{.response = OrderedMap<std::string>{{"type", "http"}}}});
    if (settings && settings->tlsFragment()) {
        m_outbounds.push_back(fragmentOutbound(*settings));
    }
}
