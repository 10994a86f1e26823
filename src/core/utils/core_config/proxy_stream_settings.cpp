/*
 * Builds the transport and security settings of an outbound from the texts in a server's
 * specification map. proxyStreamSettings normalizes the network and security texts and stores them
 * as enum members in a new StreamSettings; the two add functions then read those members to choose
 * which settings block to fill from the same map. The keys "path", "host" and "type" are shared
 * between transports and change their meaning with the network. A network, header type or security
 * that matches nothing falls back to TCP, no header or no security.
 */
#include "core/utils/core_config/proxy_stream_settings.h"

#include "core/utils/share_link/specification_entries.h"
#include "core/utils/share_link/vpn_value_normalizers.h"

using namespace V2Ray;

namespace {

using TextList = std::vector<std::string>;

// The first member whose name or form value is the text; TCP when none is.
NetworkType networkType(std::string_view name) {
    for (NetworkType member : enumMembers<NetworkType>()) {
        // Both spellings are compared because a member's name and its form value may differ; the
        // text must match one of them exactly, case included.
        if (enumName(member) == name || value(member) == name) {
            return member;
        }
    }
    return NetworkType::tcp;
}

// Shared by KCP and QUIC, which both keep their header type under "type". The text is normalized
// first, then compared with each member's wire text and name.
KCPQUICHeadType kcpQuicHeadType(const SpecificationMap& specification) {
    const std::string type =
        VpnValueNormalizers::normalizeKcpHeaderType(specification.value("type"));
    for (KCPQUICHeadType member : enumMembers<KCPQUICHeadType>()) {
        if (wireText(member) == type || enumName(member) == type) {
            return member;
        }
    }
    return KCPQUICHeadType::none;
}

// The request headers of a TCP stream disguised as plain HTTP.
OrderedMap<Json> httpRequestHeaders(const std::string& host) {
    return {
        {"Connection", Json::array({"keep-alive"})},
        {"Host", Json::array({host})},
        {"Pragma", "no-cache"},
        {"Accept-Encoding", Json::array({"gzip, deflate"})},
        {"User-Agent",
         Json::array({"Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                      "Chrome/53.0.2785.143 Safari/537.36",
                      "Mozilla/5.0 (iPhone; CPU iPhone OS 10_0_2 like Mac OS X) AppleWebKit/601.1 "
                      "(KHTML, like Gecko) CriOS/53.0.2785.109 Mobile/14A456 Safari/601.1.46"})},
    };
}

TcpSettings tcpSettings(const SpecificationMap& specification) {
    TcpHeader header{
        .type = VpnValueNormalizers::normalizeTcpHeaderType(specification.value("type")) == "http"
                    ? TCPHeadType::http
                    : TCPHeadType::none,
    };
    // The request depends on the path, not on the header type, and the host is read only when
    // there is a path, since its headers live inside the request.
    if (const auto path = SpecificationEntries::nonEmpty(specification, "path")) {
        header.request = TcpRequest{.path = {*path}};
        if (const auto host = SpecificationEntries::nonEmpty(specification, "host")) {
            header.request->headers = httpRequestHeaders(*host);
        }
    }
    return {.header = std::move(header)};
}

// Fills the one settings block that belongs to the network. stream.network must already be set,
// because it is dereferenced without a check; defaultXhttpMode matters to XHTTP alone.
void addTransportSettings(StreamSettings& stream, const SpecificationMap& specification,
                          std::string_view defaultXhttpMode) {
    switch (*stream.network) {
        case NetworkType::tcp:
            stream.tcpSettings = tcpSettings(specification);
            break;
        case NetworkType::kcp:
            stream.kcpSettings =
                KcpSettings{.congestion = false,
                            .downlinkCapacity = 100,
                            .header = {.type = kcpQuicHeadType(specification)},
                            .mtu = 1350,
                            .readBufferSize = 1,
                            .seed = SpecificationEntries::nonEmpty(specification, "path"),
                            .tti = 50,
                            .uplinkCapacity = 12,
                            .writeBufferSize = 1};
            break;
        case NetworkType::ws:
            stream.wsSettings = WsSettings{.headers = {{"Host", specification.value("host")}},
                                           .path = specification.value("path")};
            break;
        case NetworkType::quic:
            // For QUIC the shared keys change their role: "path" holds the key and "host" the
            // security.
            stream.quicSettings = QuicSettings{.header = {.type = kcpQuicHeadType(specification)},
                                               .key = specification.value("path"),
                                               .security = specification.value("host")};
            break;
        case NetworkType::xhttp: {
            const std::string type = specification.value("type");
            stream.xhttpSettings = XhttpSettings{
                .host = specification.value("host"),
                .path = specification.value("path"),
                .mode =
                    VpnValueNormalizers::normalizeXhttpMode(type.empty() ? defaultXhttpMode : type),
                .extra = VpnValueNormalizers::parseJson(
                    SpecificationEntries::optional(specification, "extra")),
            };
            break;
        }
        case NetworkType::grpc:
            // gRPC reads "type" as its mode, where only the exact text "multi" turns multiMode on,
            // and "path" as the service name.
            stream.grpcSettings = GrpcSettings{.multiMode = specification.value("type") == "multi",
                                               .serviceName = specification.value("path")};
            break;
        case NetworkType::h2:
        case NetworkType::httpupgrade:
            break;
    }
}

std::string serverName(const SpecificationMap& specification) {
    // Being present is what counts: a "serverName" stored as an empty text is returned as it is,
    // and only a missing one falls back to the host.
    if (const std::string* name = specification.find("serverName")) {
        return *name;
    }
    return specification.value("host");
}

std::optional<TextList> alpn(const SpecificationMap& specification) {
    const auto text = SpecificationEntries::nonEmpty(specification, "alpn");
    // "h2,http/1.1" becomes the two entries "h2" and "http/1.1"; with no text the field stays
    // unset instead of holding an empty list.
    return text ? std::optional<TextList>(SpecificationEntries::split(*text, ',')) : std::nullopt;
}

// Fills the TLS or the REALITY block according to stream.security, which must be set before the
// call; with no security neither block is written.
void addSecuritySettings(StreamSettings& stream, const SpecificationMap& specification,
                         bool defaultAllowInsecure) {
    const bool allowInsecure =
        SpecificationEntries::flag(specification, "allowInsecure").value_or(defaultAllowInsecure);
    if (stream.security == TLSType::tls) {
        stream.tlsSettings = TlsSettings{
            .allowInsecure = allowInsecure,
            .fingerprint = specification.value("fingerprint"),
            .publicKey = specification.value("publicKey"),
            .serverName = serverName(specification),
            .shortId = specification.value("shortId"),
            .spiderX = specification.value("spiderX"),
            .skipCertVerify = specification.value("skipCertVerify") == "true",
            .alpn = alpn(specification),
        };
    } else if (stream.security == TLSType::reality) {
        stream.realitySettings = RealitySettings{
            .allowInsecure = allowInsecure,
            .fingerprint =
                SpecificationEntries::nonEmpty(specification, "fingerprint").value_or("chrome"),
            .publicKey = specification.value("publicKey"),
            .serverName = serverName(specification),
            .shortId = specification.value("shortId"),
            .spiderX = specification.value("spiderX"),
            .alpn = alpn(specification),
        };
    }
}

}  // namespace

StreamSettings proxyStreamSettings(SpecificationMap& specification, VPNProtocol protocol,
                                   bool defaultAllowInsecure) {
    std::string securityText = specification.value("settingsSecurity");
    // Only an empty text is replaced, so a Trojan server that names a security keeps it. The local
    // copy is updated along with the map because the normalizer below reads the copy.
    if (protocol == VPNProtocol::trojan && securityText.empty()) {
        specification.set("settingsSecurity", "tls");
        securityText = "tls";
    }
    const std::string security = VpnValueNormalizers::normalizeTransportSecurity(securityText);

    std::string network = VpnValueNormalizers::normalizeNetwork(specification.value("network"));
    std::string_view defaultXhttpMode;
    // The HTTP names all become XHTTP, and "stream-one" is then the mode unless the specification
    // gives its own "type". This has to happen before networkType looks the name up.
    if (network == "http" || network == "h2" || network == "h3") {
        network = "xhttp";
        defaultXhttpMode = "stream-one";
    }
    if (network.empty()) {
        network = "tcp";
    }

    StreamSettings stream{
        .network = networkType(network),
        .security = security == "tls"       ? TLSType::tls
                    : security == "reality" ? TLSType::reality
                                            : TLSType::none,
    };
    // Both calls read the network or security set just above, so they must follow the construction
    // of stream.
    addTransportSettings(stream, specification, defaultXhttpMode);
    addSecuritySettings(stream, specification, defaultAllowInsecure);
    return stream;
}
