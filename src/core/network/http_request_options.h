#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>

// What one request allows itself. Every request carries its own options, so a time-out chosen for
// one request never applies to another.
struct HttpRequestOptions {
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

    // From the start until the request has been sent: name look-up, TCP connect, the proxy's
    // handshake and TLS. Exceeding it is a ConnectionTimeout.
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(30)};
    // After the request has been sent, the longest wait for the next bytes of the reply (its head
    // or more of its body); nothing means no limit. Exceeding it is a ReceiveTimeout.
    std::optional<std::chrono::milliseconds> receiveTimeout{std::chrono::seconds(120)};
    // From the start until the whole reply has arrived, however steadily its bytes come: a server
    // sending a byte now and then never trips the receive time-out. Exceeding it is a
    // ConnectionTimeout before the request was sent and a ReceiveTimeout after.
    std::chrono::milliseconds totalTimeout{std::chrono::minutes(5)};
    // The largest body accepted; a longer one ends the request with an error of kind Other.
    std::int64_t maxBodyBytes = 16 * 1024 * 1024;
    // Statuses from first to last are accepted; any other reply is a BadResponse with its status.
    int firstAcceptedStatus = 200;
    int lastAcceptedStatus = 299;
    // A request that carries a credential (an Authorization, Proxy-Authorization or Cookie header,
    // a user in the URL, or a body) follows a redirect only to the same scheme, host and port;
    // a redirect elsewhere comes back as the reply with its status.
    Headers headers;
    // Told of the body's progress: bytes received and the total, -1 while unknown.
    std::function<void(std::int64_t received, std::int64_t total)> onProgress;
};
