#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QUrl>

#include "core/network/http_request_options.h"
#include "core/network/http_response.h"

class CurlDriver;

// One request and its reply over libcurl, HTTP/1.1 only, with TLS verified against the system's
// certificate authorities: HttpClient's steps, each redirect one of its own. It follows no
// redirect; a reply that points elsewhere is given with where it points.
//
// What the reply holds is bounded whatever the server sends: the body (after its content
// encoding is undone) by the cap, and every byte of the reply as it arrives, the status line, the
// head, the chunks' framing and their trailers with the body, by the cap and the room of
// framingAllowanceBytes. libcurl holds no line of a head longer than 100 KiB nor a chunk size of
// more than 16 hex digits; past any of these the reply is a TooLarge error, its connection closed
// at once and what it held freed.
namespace HttpExchange {

// Room for a head and the chunk framing of a body at the cap.
inline constexpr std::int64_t framingAllowanceBytes = 1024 * 1024;
// The most a reply's head (its status line and header lines) and its trailers may hold.
inline constexpr std::int64_t maxHeadBytes = 256 * 1024;

struct Request {
    // GET without a body, or a method with one.
    QByteArray method;
    QUrl url;
    // Null for a request without a body.
    QByteArray body;
    HttpRequestOptions::Headers headers;
    // A proxy as libcurl names it ("socks5h://127.0.0.1:1080"); empty for a direct connection.
    std::string proxy;
};

struct Reply {
    HttpResponse response;
    // Where a redirect points (its Location, made absolute); nothing for any other reply.
    std::optional<QUrl> location;
};

// Fails with the HttpError of HttpClient (http_client.h) when the reply does not come, is over the
// cap, has a refused status of 400 and above, or the options' time-outs or owner end it; the
// overall time-out is the time left. Statuses below 400 are given as replies.
QCoro::Task<Reply> exchange(std::shared_ptr<CurlDriver> driver, Request request,
                            HttpRequestOptions options, std::chrono::milliseconds timeLeft);

}  // namespace HttpExchange
