// Reading share links into specifications.

#include <array>
#include <span>

#include "base/errors/errors.h"
#include "base/json/bounded_json.h"
#include "base/text/base64.h"
#include "core/utils/share_link/input_limits.h"
#include "core/utils/share_link/link_text.h"
#include "core/utils/share_link/link_uri.h"
#include "core/utils/share_link/vpn_config.h"
#include "core/utils/share_link/vpn_value_normalizers.h"
#include "core/utils/utf8.h"

namespace {

using namespace VpnValueNormalizers;

// One row of a table from link names to specification names. Several rows may lead to the same
// key; the value then comes from whichever is read first in the link, not from the row that stands
// first in the table.
struct KeyMapping {
    std::string_view linkKey;
    std::string_view key;
};

// Link keys to specification keys; link keys that are not listed are dropped.
constexpr std::array<KeyMapping, 23> vmessKeys{{
    {"add", "address"},
    {"port", "port"},
    {"aid", "alterId"},
    {"alpn", "alpn"},
    {"allowInsecure", "allowInsecure"},
    {"extra", "extra"},
    {"fp", "fingerprint"},
    {"host", "host"},
    {"id", "id"},
    {"net", "network"},
    {"path", "path"},
    {"ps", "ps"},
    {"security", "usersSecurity"},
    {"scy", "usersSecurity"},
    {"sni", "serverName"},
    {"tls", "settingsSecurity"},
    {"type", "type"},
    {"encryption", "encryption"},
    {"spx", "spiderX"},
    {"pbk", "publicKey"},
    {"sid", "shortId"},
    {"v", "version"},
    {"skip-cert-verify", "skipCertVerify"},
}};

// Parameters of single transports share the general entries: "type=grpc&serviceName=abc" ends as
// network "grpc" and path "abc". Here "type" is the network, while in a VMess body "net" is the
// network and "type" stays "type".
constexpr std::array<KeyMapping, 20> trojanKeys{{
    {"host", "host"},
    {"path", "path"},
    {"alpn", "alpn"},
    {"allowInsecure", "allowInsecure"},
    {"extra", "extra"},
    {"fp", "fingerprint"},
    {"type", "network"},
    {"sni", "serverName"},
    {"security", "settingsSecurity"},
    {"v", "version"},
    {"mode", "type"},
    {"headerType", "type"},
    {"spx", "spiderX"},
    {"pbk", "publicKey"},
    {"sid", "shortId"},
    {"quicSecurity", "host"},
    {"key", "path"},
    {"seed", "path"},
    {"serviceName", "path"},
    {"skip-cert-verify", "skipCertVerify"},
}};

// The Trojan rows without "v", plus "encryption" and "flow". A change to a transport parameter
// usually belongs in both tables.
constexpr std::array<KeyMapping, 21> vlessKeys{{
    {"encryption", "encryption"},
    {"extra", "extra"},
    {"host", "host"},
    {"path", "path"},
    {"security", "settingsSecurity"},
    {"type", "network"},
    {"sni", "serverName"},
    {"alpn", "alpn"},
    {"allowInsecure", "allowInsecure"},
    {"mode", "type"},
    {"fp", "fingerprint"},
    {"headerType", "type"},
    {"spx", "spiderX"},
    {"pbk", "publicKey"},
    {"sid", "shortId"},
    {"flow", "flow"},
    {"quicSecurity", "host"},
    {"key", "path"},
    {"seed", "path"},
    {"serviceName", "path"},
    {"skip-cert-verify", "skipCertVerify"},
}};

// The link's "address" parameter becomes "localAddress", because "address" in the map already
// holds the server's host. The "ifp" and "wnoise" groups fill the same four entries, so where both
// give one, the earlier parameter counts.
constexpr std::array<KeyMapping, 13> wireguardKeys{{
    {"address", "localAddress"},
    {"reserved", "reserved"},
    {"publickey", "publicKey"},
    {"mtu", "mtu"},
    {"presharedkey", "presharedKey"},
    {"ifp", "count"},
    {"ifps", "size"},
    {"ifpd", "delay"},
    {"ifpm", "mode"},
    {"wnoise", "mode"},
    {"wpayloadsize", "size"},
    {"wnoisedelay", "delay"},
    {"wnoisecount", "count"},
}};

// Names are compared exactly, so case matters. No row has an empty key, which lets an empty result
// mean that the name is not listed.
std::string_view mappedKey(std::span<const KeyMapping> table, std::string_view linkKey) {
    for (const KeyMapping& mapping : table) {
        if (mapping.linkKey == linkKey) {
            return mapping.key;
        }
    }
    return {};
}

// The three normalisations that links get, by specification key.
std::string normalized(std::string_view key, std::string value) {
    // The choice goes by specification key, so VMess "tls" and VLESS "security" get the same
    // treatment: both arrive here as "settingsSecurity".
    if (key == "publicKey") {
        return normalizePublicKey(value);
    }
    if (key == "settingsSecurity") {
        return normalizeTransportSecurity(value);
    }
    if (key == "network") {
        return normalizeNetwork(value);
    }
    return value;
}

// Maps the query's parameters through the table into the map; the first one wins. For KCP only
// "seed" is the seed, whatever other parameter mapped to the path before it.
void putQueryParameters(SpecificationMap& map, const LinkUri& uri,
                        std::span<const KeyMapping> table) {
    // Kept in a local because the seed pointer refers to an element of it after the loop has
    // ended.
    const auto parameters = uri.queryParameters();
    const std::string_view* seed = nullptr;
    for (const auto& [name, raw] : parameters) {
        if (name == "seed") {
            // With several seeds the last one is kept, unlike the mapped entries, where the first
            // wins.
            seed = &raw;
        }
        const std::string_view key = mappedKey(table, name);
        // Presence counts, not content: an unknown security value is normalised to "" and still
        // keeps a later parameter from filling the entry.
        if (!key.empty() && !map.contains(key)) {
            map.insertIfAbsent(std::string(key), normalized(key, LinkUri::decodeQueryValue(raw)));
        }
    }
    // Decided after the loop because the network may stand behind the seed in the query. For
    // "type=mkcp&path=/a&seed=b" the loop stores network "kcp" and path "/a", then the path
    // becomes "b".
    if (seed && map.value("network") == "kcp") {
        map.set("path", LinkUri::decodeQueryValue(*seed));
    }
}

// WireGuard values go in unchanged; base64 keys keep their "+", which form decoding would turn
// into a space.
void putWireguardParameters(SpecificationMap& map, const LinkUri& uri) {
    for (const auto& [name, raw] : uri.queryParameters()) {
        const std::string_view key = mappedKey(wireguardKeys, name);
        if (!key.empty() && !map.contains(key)) {
            const bool isKey = key == "publicKey" || key == "presharedKey";
            map.insertIfAbsent(std::string(key), LinkUri::decodeQueryValue(raw, !isKey));
        }
    }
}

void requireQuery(const LinkUri& uri) {
    if (!uri.query) {
        throw FormatError("Unsupported url format");
    }
}

// Parses the link, repairing broken percent signs first where there are any. The repaired text is
// a temporary, so the result must own its parts.
LinkUri linkUri(std::string_view link) {
    if (!LinkText::hasInvalidPercentEncoding(link)) {
        return LinkUri::parse(link);
    }
    return LinkUri::parse(LinkText::fixInvalidPercentEncoding(link));
}

SpecificationMap startMap(std::string address, std::string port) {
    SpecificationMap map;
    map.set("address", std::move(address));
    map.set("port", std::move(port));
    return map;
}

SpecificationMap startMap(const LinkUri& uri) {
    // A link without a port gets an empty "port" entry rather than none, so maps begun here hold
    // both keys.
    return startMap(uri.host, uri.port.value_or(""));
}

// Last step of every link reader. It records the protocol under the name that VpnConfig::fromJson
// compares with, so a stored specification finds its factory again; the two places must go on
// using enumName alike.
VpnConfig finish(SpecificationMap map, VPNProtocol protocol) {
    map.set("protocol", std::string(enumName(protocol)));
    switch (protocol) {
        case VPNProtocol::vmess:
            return VpnConfig::vmess(std::move(map));
        case VPNProtocol::vless:
            return VpnConfig::vless(std::move(map));
        case VPNProtocol::shadowsocks:
            return VpnConfig::shadowsocks(std::move(map));
        case VPNProtocol::trojan:
            return VpnConfig::trojan(std::move(map));
        case VPNProtocol::ssh:
            return VpnConfig::ssh(std::move(map));
        case VPNProtocol::wireguard:
            return VpnConfig::wireguard(std::move(map));
        // Takes socks, and also warp, which no link reader passes.
        default:
            return VpnConfig::socks(std::move(map));
    }
}

// The members of a VMess link's decoded body. JSON text is valid UTF-8 wherever the reader
// accepts it, so the bytes are looked at for that only when the reader refuses them.
BoundedJson::Members vmessMembers(const std::string& bytes) {
    // The reader can refuse in three ways: a TypeError, a FormatError or an empty result. Each way
    // checks the bytes first, so that a body which is not UTF-8 is reported as that and not as bad
    // JSON.
    std::optional<BoundedJson::Members> members;
    try {
        members = BoundedJson::tryParseMembers(bytes);
    } catch (const TypeError&) {
        requireUtf8(bytes, "VMess link body");
        throw TypeError("VMess link body is not a JSON object");
    } catch (const FormatError&) {
        requireUtf8(bytes, "VMess link body");
        // Passes the reader's own error on unchanged, whereas the TypeError above is replaced by
        // one that names the link body.
        throw;
    }
    if (!members) {
        requireUtf8(bytes, "VMess link body");
        throw FormatError("VMess link body is not JSON");
    }
    return std::move(*members);
}

// The body is base64 of a JSON object whose members go through vmessKeys. Address and port come
// from its "add" and "port" members, so a body without them leaves the entries absent.
VpnConfig parseVmess(std::string_view link) {
    constexpr std::string_view scheme = "vmess://";
    // Nearly every link holds the scheme once, at its start.
    std::string copy;
    std::string_view body = link.substr(scheme.size());
    if (body.find(scheme) != std::string_view::npos) {
        copy = LinkText::removeAll(link, scheme);
        body = copy;
    }
    const std::optional<std::string> bytes = Base64::tryDecode(body);
    if (!bytes) {
        throw FormatError("VMess link body is not base64");
    }
    BoundedJson::Members members = vmessMembers(*bytes);
    SpecificationMap map;
    for (auto& [name, value] : members) {
        const std::string_view key = mappedKey(vmessKeys, name);
        // "security" and "scy" both lead to "usersSecurity"; the check keeps the one read first.
        if (!key.empty() && !map.contains(key)) {
            map.insertIfAbsent(std::string(key), normalized(key, std::move(value)));
        }
    }
    // An absent or empty id is left alone, so no entry is made up for it.
    if (const std::string* id = map.find("id"); id && !id->empty()) {
        map.set("id", normalizeUuid(*id));
    }
    return finish(std::move(map), VPNProtocol::vmess);
}

// Reads the id from the user info, the server from the authority and the rest from the query.
// Where the authority is base64, the query and the fragment are still taken from the outer link.
VpnConfig parseVless(std::string_view link) {
    const LinkUri uri = linkUri(link);
    requireQuery(uri);
    std::string address = uri.host;
    std::string port = uri.port.value_or("");
    std::string userId;
    // Some links carry the whole authority as base64 in the host.
    if (uri.userInfo.empty() && !uri.host.empty() && !uri.port) {
        // Tried only without user info and port, as a base64 authority shows up as a bare host. It
        // decodes to a text such as "id@host:443".
        const std::optional<std::string> decoded = LinkText::tryBase64Decode(uri.host);
        // A plain host name can happen to be valid base64 too, so the decoded text counts as an
        // authority only if it holds an "@".
        if (decoded && decoded->find('@') != std::string::npos) {
            // The scheme is put in front so that the same parser can split the decoded text. If
            // that fails, the outer host stays the address.
            if (const std::optional<LinkUri> inner = LinkUri::tryParse("vless://" + *decoded)) {
                userId = inner->userInfo;
                if (!inner->host.empty()) {
                    address = inner->host;
                }
                if (inner->port) {
                    port = *inner->port;
                }
            }
        }
    }
    if (userId.empty()) {
        userId = uri.userInfo;
    }
    if (!userId.empty()) {
        // Decoding comes before the search for a colon, so "%3A" separates as well. Only the part
        // after the last colon is the id: "auto:1234" gives "1234".
        userId = LinkText::safeDecodeComponent(userId);
        if (const std::size_t colon = userId.rfind(':'); colon != std::string::npos) {
            userId.erase(0, colon + 1);
        }
    }
    SpecificationMap map = startMap(std::move(address), std::move(port));
    // The entry is set even when the link has no id; it is then empty.
    map.set("id", normalizeUuid(userId));
    map.set("ps", uri.decodedFragment());
    putQueryParameters(map, uri, vlessKeys);
    return finish(std::move(map), VPNProtocol::vless);
}

// The text between the first "ss://:" and the next "#" on the same line.
// Where the last line break (CR, LF, U+2028, U+2029) wholly inside the text begins, or npos.
std::size_t lastLineBreak(std::string_view text) {
    // The index is tested before it is lowered, so position 0 is looked at and an empty text skips
    // the loop. A three-byte separator counts only if all its bytes lie inside the text.
    for (std::size_t i = text.size(); i-- > 0;) {
        const std::string_view rest = text.substr(i);
        if (rest[0] == '\n' || rest[0] == '\r' || rest.starts_with("\u2028") ||
            rest.starts_with("\u2029")) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::optional<std::string_view> shadowsocksVariant(std::string_view link) {
    constexpr std::string_view marker = "ss://:";
    std::size_t pos = link.find(marker);
    while (pos != std::string_view::npos) {
        const std::size_t start = pos + marker.size();
        // Without a "#" after this marker there is none after a later marker either, so the search
        // can end.
        const std::size_t end = link.find('#', start);
        if (end == std::string_view::npos) {
            break;
        }
        const std::string_view between = link.substr(start, end - start);
        const std::size_t lineBreak = lastLineBreak(between);
        if (lineBreak == std::string_view::npos) {
            return between;
        }
        // Every marker whose text would still hold that line break fails the same way, so the
        // search goes on after it: each part of the link is looked at once.
        pos = link.find(marker, start + lineBreak + 1 - marker.size());
    }
    return std::nullopt;
}

// The core has no plugin support: a server behind one never answers a plain client.
void rejectShadowsocksPlugin(const LinkUri& uri) {
    for (const auto& [name, raw] : uri.queryParameters()) {
        if (name != "plugin") {
            continue;
        }
        // An empty plugin value is no plugin, and the link is read on.
        const std::string plugin = LinkUri::decodeQueryValue(raw);
        if (!plugin.empty()) {
            // The name ends at the first ";" and options follow it: "name;option=x" is reported as
            // "name" alone, which keeps the options out of the message.
            throw ArgumentError("Shadowsocks plugin " +
                                LinkText::quotedName(plugin.substr(0, plugin.find(';'))) +
                                " is not supported");
        }
    }
}

VpnConfig parseShadowsocks(std::string_view link) {
    const LinkUri uri = linkUri(link);
    std::string address = uri.host;
    std::optional<std::string> port = uri.port;
    std::string userInfo;
    bool plainUserInfo = false;
    if (!uri.userInfo.empty()) {
        std::optional<std::string> decoded = LinkText::tryBase64Decode(uri.userInfo);
        // Remembered for the decoding further down: a password that came out of base64 may hold a
        // real "%41", which must not turn into "A".
        plainUserInfo = !decoded;
        userInfo = decoded ? std::move(*decoded) : uri.userInfo;
    } else {
        // Older forms put "method:password@host:port" as base64 after "ss://:" or "ss://".
        const auto readDecoded = [&](const std::string& decoded, bool hostIsEncoded) {
            // The decoded text gets the link's scheme so that the URI parser can split it. With
            // hostIsEncoded the inner host replaces the outer one, and the inner port does so if
            // there is one; otherwise they only fill what the link lacks. Base64 of
            // "m:p@host:8388" thus gives user info "m:p", address "host" and port "8388".
            const std::optional<LinkUri> inner = LinkUri::tryParse(uri.scheme + "://" + decoded);
            if (!inner) {
                return;
            }
            userInfo = inner->userInfo;
            if (address.empty() || hostIsEncoded) {
                address = inner->host;
            }
            if (!port || (hostIsEncoded && inner->port)) {
                port = inner->port;
            }
        };
        if (const std::optional<std::string_view> variant = shadowsocksVariant(link)) {
            if (const std::optional<std::string> decoded = LinkText::tryBase64Decode(*variant)) {
                readDecoded(*decoded, false);
            }
        }
        if (userInfo.empty()) {
            std::string_view body = link;
            body.remove_prefix(5);
            body = body.substr(0, body.find('#'));
            body = body.substr(0, body.find('?'));
            if (const std::optional<std::string> decoded = LinkText::tryBase64Decode(body)) {
                if (decoded->find('@') != std::string::npos) {
                    // The link's host is that base64 text itself, not an address.
                    readDecoded(*decoded, true);
                } else {
                    // Without an "@" the text is only credentials; address and port stay as the
                    // link gave them.
                    userInfo = *decoded;
                }
            }
        }
    }
    rejectShadowsocksPlugin(uri);
    // Split at the first colon, so a password may hold more of them: "m:a:b" gives method "m" and
    // password "a:b". Without a colon the whole text is the method and the password is empty.
    const std::size_t colon = userInfo.find(':');
    std::string method = userInfo.substr(0, colon);
    std::string password = colon == std::string::npos ? std::string() : userInfo.substr(colon + 1);
    if (plainUserInfo) {
        // Plain user info is "method:password" with both parts percent-encoded.
        method = LinkText::safeDecodeComponent(method);
        password = LinkText::safeDecodeComponent(password);
    }
    SpecificationMap map = startMap(std::move(address), port.value_or(""));
    map.set("method", std::move(method));
    map.set("password", std::move(password));
    map.set("ps", uri.decodedFragment());
    return finish(std::move(map), VPNProtocol::shadowsocks);
}

// Trojan and WireGuard: the user info is the password or the private key; a query is required.
VpnConfig parseSecretLink(std::string_view link, std::string_view secretKey, VPNProtocol protocol) {
    const LinkUri uri = linkUri(link);
    requireQuery(uri);
    SpecificationMap map = startMap(uri);
    // The whole user info is the secret, colons included; nothing is split off as a name.
    map.set(std::string(secretKey), LinkText::safeDecodeComponent(uri.userInfo));
    // No row of the tables used below leads to the secret or to "ps", so the query can't displace
    // them.
    map.set("ps", uri.decodedFragment());
    if (protocol == VPNProtocol::wireguard) {
        putWireguardParameters(map, uri);
    } else {
        putQueryParameters(map, uri, trojanKeys);
    }
    return finish(std::move(map), protocol);
}

// User info that holds base64 of "user:password"; one "=" may be missing.
std::string decodeCredentials(const std::string& userInfo, std::string_view what) {
    std::optional<std::string> bytes = Base64::tryDecode(userInfo);
    if (!bytes) {
        // If the first try fails, one "=" is added: "YTpiY2Q" becomes "YTpiY2Q=", which holds
        // "a:bcd".
        bytes = Base64::tryDecode(userInfo + "=");
    }
    if (!bytes) {
        throw FormatError(std::string(what) + " is not base64");
    }
    // The credentials enter a map that is later written as JSON text, so arbitrary bytes are
    // refused here.
    requireUtf8(*bytes, what);
    return std::move(*bytes);
}

VpnConfig parseSsh(std::string_view link) {
    const LinkUri uri = linkUri(link);
    const std::string credentials = decodeCredentials(uri.userInfo, "SSH user info");
    // The first colon separates, so the password may contain colons but the user name can't.
    const std::size_t colon = credentials.find(':');
    if (colon == std::string::npos) {
        throw RangeError("SSH user info holds no \":\"");
    }
    SpecificationMap map = startMap(uri);
    map.set("user", credentials.substr(0, colon));
    map.set("password", credentials.substr(colon + 1));
    map.set("ps", uri.decodedFragment());
    return finish(std::move(map), VPNProtocol::ssh);
}

VpnConfig parseSocks(std::string_view link) {
    // Credentials are optional here, unlike for SSH, where user info without a colon is an error.
    const LinkUri uri = linkUri(link);
    SpecificationMap map = startMap(uri);
    map.set("ps", uri.decodedFragment());
    if (!uri.userInfo.empty()) {
        const std::string credentials = decodeCredentials(uri.userInfo, "SOCKS user info");
        // Decoded user info without a colon is ignored: the map then has neither "user" nor
        // "password".
        if (const std::size_t colon = credentials.find(':'); colon != std::string::npos) {
            map.set("user", credentials.substr(0, colon));
            map.set("password", credentials.substr(colon + 1));
        }
    }
    return finish(std::move(map), VPNProtocol::socks);
}

// The scheme of a text that begins with "scheme://", or "".
std::string_view schemeOfLink(std::string_view link) {
    const auto isSchemeChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '-' || c == '.';
    };
    if (link.empty() ||
        !((link[0] >= 'a' && link[0] <= 'z') || (link[0] >= 'A' && link[0] <= 'Z'))) {
        return {};
    }
    // The first character has been checked above: it must be a letter, while digits and "+", "-",
    // "." may only follow.
    std::size_t end = 1;
    while (end < link.size() && isSchemeChar(link[end])) {
        ++end;
    }
    // A colon alone is not enough: "host:1080" has no scheme and is read as an address.
    return link.substr(end).starts_with("://") ? link.substr(0, end) : std::string_view();
}

}  // namespace

VpnConfig VpnConfig::parse(std::string_view link) {
    // The length is checked first, so an oversized text is refused before anything scans or copies
    // it.
    InputLimits::requireAtMost(link, InputLimits::shareLinkBytes, "Link");
    requireUtf8(link, "Link");
    if (link.starts_with("vmess://")) {
        return parseVmess(link);
    }
    if (link.starts_with("vless://")) {
        return parseVless(link);
    }
    if (link.starts_with("ss://")) {
        return parseShadowsocks(link);
    }
    if (link.starts_with("trojan://")) {
        return parseSecretLink(link, "password", VPNProtocol::trojan);
    }
    if (link.starts_with("ssh://")) {
        return parseSsh(link);
    }
    if (link.starts_with("wireguard://")) {
        return parseSecretLink(link, "secretKey", VPNProtocol::wireguard);
    }
    // Links of types we do not know would otherwise be read as SOCKS addresses of some host.
    if (const std::string_view scheme = schemeOfLink(link); !scheme.empty() && scheme != "socks") {
        throw ArgumentError("Unsupported link type " + LinkText::quotedName(scheme));
    }
    return parseSocks(link);
}
