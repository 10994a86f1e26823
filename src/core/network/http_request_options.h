#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QPointer>

// What one request allows itself. Every request carries its own options, so a time-out chosen for
// one request never applies to another.
struct HttpRequestOptions {
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

    // From the start until the request has been sent: name look-up, TCP connect, the proxy's
    // handshake and TLS. Exceeding it is a ConnectionTimeout.
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(30)};
    // After the request has been sent, the longest wait for the next bytes of the reply (its head
    // or more of its body); nothing means no limit. Exceeding it is a ReceiveTimeout. Bytes count
    // once they have arrived (a line of the head once it is whole) and are seen when a wait ends,
    // so a reply that stalls fails one to two time-outs after its last bytes.
    std::optional<std::chrono::milliseconds> receiveTimeout{std::chrono::seconds(120)};
    // From the start until the whole reply has arrived, however steadily its bytes come: a server
    // sending a byte now and then never trips the receive time-out. Exceeding it is a
    // ConnectionTimeout before the request was sent and a ReceiveTimeout after.
    std::chrono::milliseconds totalTimeout{std::chrono::minutes(5)};
    // The largest body accepted; the request ends, its connection closed, with a TooLarge error as
    // soon as a reply announces or delivers more, with what it had received freed. The reply as
    // it comes over the wire (its head, the chunks' framing and trailers, and the body before its
    // content encoding is undone) is bounded by it as well, with the room HttpExchange names.
    std::int64_t maxBodyBytes = 16 * 1024 * 1024;
    // Statuses from first to last are accepted; any other reply is a BadResponse with its status
    // (one of 400 and above is aborted as soon as its head arrives: its body is never read).
    int firstAcceptedStatus = 200;
    int lastAcceptedStatus = 299;
    // A request that carries a credential (an Authorization, Proxy-Authorization or Cookie header,
    // a user in the URL, or a body) follows a redirect only to the same scheme, host and port;
    // a redirect elsewhere comes back as the reply with its status.
    Headers headers;
    // Told of the body's progress: bytes received and the total, -1 while unknown.
    std::function<void(std::int64_t received, std::int64_t total)> onProgress;
    // What the request is made for (a screen, the mark of a notifier's life): once it is destroyed
    // nobody wants the reply, so the request is aborted and fails as Cancelled, at once when it is
    // gone already. Without an owner the request runs until it ends by itself.
    std::optional<QPointer<QObject>> owner;
};
