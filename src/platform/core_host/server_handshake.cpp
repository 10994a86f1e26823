/*
 * Reads the server to ask out of a core configuration, then connects to it to see how it greets.
 * The configuration is searched through lookups that yield null or an empty string for whatever is
 * absent or of the wrong type, so an incomplete one ends in no target rather than an exception. A
 * target with TLS goes through a full handshake, any other through a plain TCP connection.
 */
#include "platform/core_host/server_handshake.h"

#include <QSslSocket>
#include <QTimer>

#include "base/async/completer.h"

#include "core/network/tcp_connect.h"

namespace ServerHandshake {
namespace {

// The pointer leads into the given object, so it holds only while that object lives unchanged.
const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string text(const Json* value) {
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

// The first server of the outbound's settings: "vnext" (VMess, VLESS) or "servers" (Trojan,
// Shadowsocks, SOCKS, HTTP).
std::optional<std::pair<std::string, int>> serverOf(const Json& outbound) {
    const Json* settings = member(outbound, "settings");
    // An absent or empty list passes the search on to the next name, but a first entry without an
    // address or an integer port ends it with nothing.
    for (const char* list : {"vnext", "servers"}) {
        const Json* servers = settings != nullptr ? member(*settings, list) : nullptr;
        if (servers == nullptr || !servers->is_array() || servers->empty()) {
            continue;
        }
        const Json& first = servers->front();
        const Json* port = member(first, "port");
        const std::string address = text(member(first, "address"));
        if (address.empty() || port == nullptr || !port->is_number_integer()) {
            return std::nullopt;
        }
        return std::pair(address, port->get<int>());
    }
    return std::nullopt;
}

QCoro::Task<Greeting> tlsHandshake(Target target, std::chrono::milliseconds timeout) {
    QSslSocket socket;
    const QString name =
        QString::fromStdString(target.serverName.empty() ? target.address : target.serverName);
    // The certificate is checked against the configured server name, or against the address when
    // none is set.
    socket.setPeerVerifyName(name);
    if (target.allowInsecure) {
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    }
    Completer<Greeting> ended;
    // The timer is also the context of every connection below. Declared after the completer and
    // the socket, it is destroyed first and takes the connections with it, so no signal can reach
    // a completer that is gone.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &timer,
                     [&ended] { ended.complete(Greeting::silent); });
    QObject::connect(&socket, &QSslSocket::encrypted, &timer,
                     [&ended] { ended.complete(Greeting::answered); });
    // The certificate's errors come before the handshake ends in an error of its own.
    QObject::connect(&socket, &QSslSocket::sslErrors, &timer,
                     [&ended] { ended.complete(Greeting::certificateRefused); });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &timer,
                     [&ended] { ended.complete(Greeting::silent); });
    timer.start(timeout);
    socket.connectToHostEncrypted(QString::fromStdString(target.address),
                                  static_cast<quint16>(target.port), name);
    QCoro::Task<Greeting> waiting = ended.future();
    const Greeting greeting = co_await waiting;
    socket.abort();
    co_return greeting;
}

}  // namespace

std::optional<Target> of(const Json& configuration) {
    const Json* outbounds = member(configuration, "outbounds");
    if (outbounds == nullptr || !outbounds->is_array() || outbounds->empty()) {
        return std::nullopt;
    }
    const Json& outbound = outbounds->front();
    const Json* stream = member(outbound, "streamSettings");
    // Stands in for missing stream settings, so that the lookups below find nothing; it must
    // outlive the reference bound to it.
    const Json empty = Json::object();
    const Json& streamSettings = stream != nullptr && stream->is_object() ? *stream : empty;
    const std::string network = text(member(streamSettings, "network"));
    if (network == "kcp" || network == "mkcp" || network == "quic" ||
        member(outbound, "proxySettings") != nullptr) {
        return std::nullopt;
    }
    if (const Json* sockopt = member(streamSettings, "sockopt");
        sockopt != nullptr && member(*sockopt, "dialerProxy") != nullptr) {
        return std::nullopt;
    }
    const auto server = serverOf(outbound);
    if (!server) {
        return std::nullopt;
    }
    Target target{.address = server->first, .port = server->second};
    // Any other security value, or none, leaves tls false, and the server is then asked by a TCP
    // connection alone.
    if (text(member(streamSettings, "security")) == "tls") {
        target.tls = true;
        if (const Json* tls = member(streamSettings, "tlsSettings")) {
            target.serverName = text(member(*tls, "serverName"));
            const Json* insecure = member(*tls, "allowInsecure");
            // Only a JSON true counts: the string "true" or the number 1 leaves the certificate
            // checked.
            target.allowInsecure =
                insecure != nullptr && insecure->is_boolean() && insecure->get<bool>();
        }
    }
    return target;
}

QCoro::Task<Greeting> greet(Target target, std::chrono::milliseconds timeout) {
    // The port is whatever integer the configuration held. Without this test the cast to 16 bits
    // would wrap, and 65979 would ask port 443.
    if (target.port < 1 || target.port > 65535) {
        co_return Greeting::silent;
    }
    if (target.tls) {
        co_return co_await tlsHandshake(std::move(target), timeout);
    }
    const bool opened = co_await TcpConnect::opens(
        target.address, static_cast<std::uint16_t>(target.port), timeout);
    co_return opened ? Greeting::answered : Greeting::silent;
}

}  // namespace ServerHandshake
