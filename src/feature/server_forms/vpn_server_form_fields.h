#pragma once

// The fields of each variant of the server form, in the order of the variant's text form, each
// with its type and its blank value (what the form shows when the protocol is picked):
// X(name, type, blank). Every variant also has vpnProtocol first and isPublic and uuid last
// (SKARNELIO_FORM_VARIANT). Texts are kept as typed, the port too; the save converts them.

// The transport and security fields that VMess, VLESS and Trojan share, at the end of each.
// headType holds the member name of the network's head type (wechatVideo for kcp and quic), or the
// wire value of the xhttp mode.
#define SKARNELIO_TRANSPORT_FORM_FIELDS(X)                   \
    X(headType, OptionalText, std::nullopt)                  \
    X(requestHost, OptionalText, std::nullopt)               \
    X(path, OptionalText, std::nullopt)                      \
    X(tls, std::optional<TLSType>, std::nullopt)             \
    X(sni, OptionalText, std::nullopt)                       \
    X(fingerprint, std::optional<Fingerprint>, std::nullopt) \
    X(alpn, std::optional<Alpn>, std::nullopt)               \
    X(allowInsecure, std::optional<bool>, std::nullopt)      \
    X(publicKey, OptionalText, std::nullopt)                 \
    X(shortId, OptionalText, std::nullopt)                   \
    X(spiderX, OptionalText, std::nullopt)

#define SKARNELIO_VMESS_FORM_FIELDS(X)              \
    X(address, std::string, "")                     \
    X(port, std::string, "")                        \
    X(id, std::string, "")                          \
    X(security, VmessSecurity, VmessSecurity::none) \
    X(network, NetworkType, NetworkType::tcp)       \
    X(remark, OptionalText, std::nullopt)           \
    X(alterId, OptionalText, std::nullopt)          \
    SKARNELIO_TRANSPORT_FORM_FIELDS(X)

#define SKARNELIO_VLESS_FORM_FIELDS(X)              \
    X(address, std::string, "")                     \
    X(port, std::string, "")                        \
    X(id, std::string, "")                          \
    X(network, NetworkType, NetworkType::tcp)       \
    X(encryption, std::string, "none")              \
    X(remark, OptionalText, std::nullopt)           \
    X(flow, std::optional<VlessFlow>, std::nullopt) \
    SKARNELIO_TRANSPORT_FORM_FIELDS(X)

#define SKARNELIO_TROJAN_FORM_FIELDS(X)       \
    X(address, std::string, "")               \
    X(port, std::string, "")                  \
    X(password, std::string, "")              \
    X(network, NetworkType, NetworkType::tcp) \
    X(remark, OptionalText, std::nullopt)     \
    SKARNELIO_TRANSPORT_FORM_FIELDS(X)

#define SKARNELIO_SHADOWSOCKS_FORM_FIELDS(X)                    \
    X(address, std::string, "")                                 \
    X(port, std::string, "")                                    \
    X(password, std::string, "")                                \
    X(security, ShadowSocksSecurity, ShadowSocksSecurity::none) \
    X(remark, OptionalText, std::nullopt)

#define SKARNELIO_SOCKS5_FORM_FIELDS(X)     \
    X(address, std::string, "")             \
    X(port, std::string, "")                \
    X(remark, OptionalText, std::nullopt)   \
    X(username, OptionalText, std::nullopt) \
    X(password, OptionalText, std::nullopt)

#define SKARNELIO_SSH_FORM_FIELDS(X) \
    X(address, std::string, "")      \
    X(port, std::string, "")         \
    X(username, std::string, "")     \
    X(password, std::string, "")     \
    X(remark, OptionalText, std::nullopt)

#define SKARNELIO_NONE_FORM_FIELDS(X)

// publicKey is the server's (the peer's) public key, secretKey the client's private key.
#define SKARNELIO_WIREGUARD_FORM_FIELDS(X)             \
    X(address, std::string, "")                        \
    X(port, std::string, "")                           \
    X(publicKey, std::string, "")                      \
    X(secretKey, std::string, "")                      \
    X(presharedKey, OptionalText, std::nullopt)        \
    X(remark, OptionalText, std::nullopt)              \
    X(reserved, std::optional<TextList>, std::nullopt) \
    X(localAddress, OptionalText, std::nullopt)        \
    X(mtu, OptionalText, std::string("1420"))

// A non-empty publicKey means that an account is registered.
#define SKARNELIO_WARP_FORM_FIELDS(X)                  \
    X(address, std::string, "")                        \
    X(port, std::string, "")                           \
    X(publicKey, std::string, "")                      \
    X(secretKey, std::string, "")                      \
    X(remark, OptionalText, std::nullopt)              \
    X(reserved, std::optional<TextList>, std::nullopt) \
    X(localAddress, OptionalText, std::nullopt)        \
    X(mtu, OptionalText, std::string("1280"))
