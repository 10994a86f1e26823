#include "core/network/http_exchange.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include <curl/curl.h>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "base/async/completer.h"
#include "base/errors/errors.h"
#include "core/network/curl_driver.h"

namespace HttpExchange {
namespace {

// Why we ended an exchange ourselves.
enum class AbortReason { None, ReceiveTimeout, Deadline, TooLarge, RefusedStatus, Abandoned };

// Qt's HTTP client sent it; some servers answer by the agent.
constexpr const char* userAgent = "Mozilla/5.0";
// libcurl takes no chunk size of more digits (it names none below 2^64), and holds no trailer
// line longer.
constexpr int longestChunkSizeDigits = 16;
constexpr std::int64_t longestTrailerLineBytes = 4 * 1024;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(),
                                                      [](unsigned char a, unsigned char b) {
                                                          return std::tolower(a) == std::tolower(b);
                                                      });
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct EasyCleanup {
    void operator()(CURL* transfer) const { curl_easy_cleanup(transfer); }
};

struct CurlHeaders {
    curl_slist* list = nullptr;
    ~CurlHeaders() { curl_slist_free_all(list); }
    void add(const std::string& line) {
        curl_slist* longer = curl_slist_append(list, line.c_str());
        if (!longer) {
            throw std::bad_alloc();
        }
        list = longer;
    }
};

// One exchange's transfer, its timers and its counts. curl's callbacks only count and refuse; all
// else (stopping the transfer, telling the awaiting coroutine) happens on a later turn.
class Exchange final {
public:
    Exchange(std::shared_ptr<CurlDriver> driver, const Request& request,
             const HttpRequestOptions& options, std::chrono::milliseconds timeLeft)
        : m_driver(std::move(driver)),
          m_method(request.method.toStdString()),
          m_host(request.url.host().toStdString()),
          m_options(options),
          m_transfer(curl_easy_init()) {
        if (!m_transfer) {
            throw std::runtime_error("libcurl gave no transfer");
        }
        configure(request);
        m_receiveTimer.setSingleShot(true);
        m_deadlineTimer.setSingleShot(true);
        QObject::connect(&m_receiveTimer, &QTimer::timeout, &m_context,
                         [this] { onReceiveTimeout(); });
        QObject::connect(&m_deadlineTimer, &QTimer::timeout, &m_context,
                         [this] { abortLater(AbortReason::Deadline); });
        if (m_options.owner) {
            if (QObject* owner = m_options.owner->data()) {
                QObject::connect(owner, &QObject::destroyed, &m_context,
                                 [this] { abortLater(AbortReason::Abandoned); });
            } else {
                m_reason = AbortReason::Abandoned;
                m_ended.complete(true);
                return;
            }
        }
        m_driver->start(m_transfer.get(), [this](CURLcode result) {
            m_result = result;
            m_ended.complete(true);
        });
        m_deadlineTimer.start(std::max(timeLeft, std::chrono::milliseconds(0)));
        if (m_options.receiveTimeout) {
            m_receiveTimer.start(*m_options.receiveTimeout);
        }
    }

    ~Exchange() { m_driver->stop(m_transfer.get()); }
    Q_DISABLE_COPY_MOVE(Exchange)

    QCoro::Task<bool> ended() const { return m_ended.future(); }

    Reply result() {
        switch (m_reason) {
            case AbortReason::ReceiveTimeout:
                throw HttpError(HttpError::Kind::ReceiveTimeout,
                                m_method + " reply stalled for " +
                                    std::to_string(m_options.receiveTimeout->count()) + " ms");
            case AbortReason::Deadline:
                throw HttpError(m_requestSent ? HttpError::Kind::ReceiveTimeout
                                              : HttpError::Kind::ConnectionTimeout,
                                m_method + " request not finished within " +
                                    std::to_string(m_options.totalTimeout.count()) + " ms");
            case AbortReason::TooLarge:
                throwTooLarge();
            case AbortReason::RefusedStatus:
                throw HttpError(HttpError::Kind::BadResponse,
                                m_method + " reply with status " + std::to_string(m_status),
                                static_cast<int>(m_status));
            case AbortReason::Abandoned:
                throw HttpError(HttpError::Kind::Cancelled,
                                m_method + " request given up: its owner is gone");
            case AbortReason::None:
                break;
        }
        if (m_result != CURLE_OK) {
            throwFailure();
        }
        long status = 0;
        curl_easy_getinfo(m_transfer.get(), CURLINFO_RESPONSE_CODE, &status);
        if (status <= 0) {
            throw HttpError(HttpError::Kind::Other, m_method + " reply without a status");
        }
        Reply reply;
        reply.response.status = static_cast<int>(status);
        const char* contentType = nullptr;
        curl_easy_getinfo(m_transfer.get(), CURLINFO_CONTENT_TYPE, &contentType);
        reply.response.contentType = QByteArray(contentType);
        reply.response.body = std::move(m_body);
        const char* location = nullptr;
        curl_easy_getinfo(m_transfer.get(), CURLINFO_REDIRECT_URL, &location);
        if (isRedirect(status) && location) {
            reply.location = QUrl::fromEncoded(QByteArray(location));
        }
        return reply;
    }

private:
    void configure(const Request& request) {
        CURL* t = m_transfer.get();
        curl_easy_setopt(t, CURLOPT_URL, request.url.toEncoded().constData());
        curl_easy_setopt(t, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(t, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(t, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(t, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(
            t, CURLOPT_CONNECTTIMEOUT_MS,
            static_cast<long>(std::max<std::int64_t>(1, m_options.connectTimeout.count())));
        // Every encoding libcurl undoes; the body's cap counts what it gives.
        curl_easy_setopt(t, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(t, CURLOPT_USERAGENT, userAgent);
        curl_easy_setopt(t, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(m_options.maxBodyBytes));
        // Empty: a direct connection, whatever the environment names.
        curl_easy_setopt(t, CURLOPT_PROXY, request.proxy.c_str());

        if (request.body.isNull()) {
            curl_easy_setopt(t, CURLOPT_HTTPGET, 1L);
        } else {
            curl_easy_setopt(t, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(t, CURLOPT_COPYPOSTFIELDS, request.body.constData());
            if (request.method != "POST") {
                curl_easy_setopt(t, CURLOPT_CUSTOMREQUEST, request.method.constData());
            }
        }
        for (const auto& [name, value] : request.headers) {
            // "Name;" is libcurl's form of a header with an empty value.
            m_headers.add(value.isEmpty() ? name.toStdString() + ";"
                                          : name.toStdString() + ": " + value.toStdString());
        }
        // A body goes at once, not after a wait for the server's leave.
        m_headers.add("Expect:");
        curl_easy_setopt(t, CURLOPT_HTTPHEADER, m_headers.list);

        curl_easy_setopt(t, CURLOPT_HEADERFUNCTION, &Exchange::onHead);
        curl_easy_setopt(t, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(t, CURLOPT_WRITEFUNCTION, &Exchange::onBody);
        curl_easy_setopt(t, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(t, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(t, CURLOPT_XFERINFOFUNCTION, &Exchange::onTransferInfo);
        curl_easy_setopt(t, CURLOPT_XFERINFODATA, this);
        // The wire's bytes as they arrive, before the chunks are undone, reach only the debug
        // function; its texts are not kept.
        curl_easy_setopt(t, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(t, CURLOPT_DEBUGFUNCTION, &Exchange::onWire);
        curl_easy_setopt(t, CURLOPT_DEBUGDATA, this);
    }

    static std::size_t onHead(char* data, std::size_t size, std::size_t count, void* self) {
        return static_cast<Exchange*>(self)->takeHeadLine(std::string_view(data, size * count));
    }
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        return static_cast<Exchange*>(self)->takeBody(data, size * count);
    }
    static int onTransferInfo(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Exchange*>(self)->withinBounds() ? 0 : 1;
    }
    static int onWire(CURL*, curl_infotype type, char* data, std::size_t size, void* self) {
        static_cast<Exchange*>(self)->countWire(type, std::string_view(data, size));
        return 0;
    }

    std::size_t takeHeadLine(std::string_view line) {
        m_headBytes += static_cast<std::int64_t>(line.size());
        if (!withinBounds()) {
            return CURL_WRITEFUNC_ERROR;
        }
        if (startsWithNoCase(line, "transfer-encoding:") &&
            line.find("chunked") != std::string_view::npos) {
            m_chunked = true;
        }
        if (startsWithNoCase(line, "content-encoding:")) {
            m_encoded = true;
        }
        if (line == "\r\n" || line == "\n") {
            // The body of a refused error status is never used: nothing of it is read.
            long status = 0;
            curl_easy_getinfo(m_transfer.get(), CURLINFO_RESPONSE_CODE, &status);
            if (status >= 400 && !accepts(status)) {
                m_status = status;
                abortLater(AbortReason::RefusedStatus);
                return CURL_WRITEFUNC_ERROR;
            }
        }
        return line.size();
    }

    std::size_t takeBody(const char* data, std::size_t size) {
        if (!withinBounds()) {
            return CURL_WRITEFUNC_ERROR;
        }
        if (m_body.size() + static_cast<qsizetype>(size) > m_options.maxBodyBytes) {
            m_body = QByteArray();
            abortLater(AbortReason::TooLarge);
            return CURL_WRITEFUNC_ERROR;
        }
        m_body.append(data, static_cast<qsizetype>(size));
        tellProgressLater();
        return size;
    }

    void countWire(curl_infotype type, std::string_view bytes) {
        if (type == CURLINFO_HEADER_OUT) {
            m_requestSent = true;
        }
        if (type != CURLINFO_HEADER_IN && type != CURLINFO_DATA_IN) {
            return;
        }
        m_wireBytes += static_cast<std::int64_t>(bytes.size());
        if (type == CURLINFO_DATA_IN && m_chunked) {
            for (const char c : bytes) {
                if (c == '\n') {
                    m_lineHexDigits = 0;
                    m_lineBytes = 0;
                    continue;
                }
                ++m_lineBytes;
                if (m_lineHexDigits >= 0 && isHexDigit(c)) {
                    m_longestLeadingHex = std::max(m_longestLeadingHex, ++m_lineHexDigits);
                } else {
                    m_lineHexDigits = -1;
                }
            }
        }
    }

    // Whether the exchange may go on; refuses it when its reply is over a bound.
    bool withinBounds() {
        if (m_reason != AbortReason::None) {
            return false;
        }
        if (m_headBytes > maxHeadBytes ||
            m_wireBytes > m_options.maxBodyBytes + framingAllowanceBytes) {
            m_body = QByteArray();
            abortLater(AbortReason::TooLarge);
            return false;
        }
        return true;
    }

    bool accepts(long status) const {
        return status >= m_options.firstAcceptedStatus && status <= m_options.lastAcceptedStatus;
    }

    [[noreturn]] void throwTooLarge() const {
        throw HttpError(
            HttpError::Kind::TooLarge,
            m_method + " reply over " + std::to_string(m_options.maxBodyBytes) + " bytes");
    }

    [[noreturn]] void throwFailure() const {
        const std::string failure = m_method + " request failed: " + curl_easy_strerror(m_result);
        switch (m_result) {
            case CURLE_OPERATION_TIMEDOUT:
                throw HttpError(HttpError::Kind::ConnectionTimeout,
                                m_method + " request not sent within " +
                                    std::to_string(m_options.connectTimeout.count()) + " ms");
            case CURLE_FILESIZE_EXCEEDED:
            case CURLE_OUT_OF_MEMORY:  // a line of the head over libcurl's bound
                throwTooLarge();
            case CURLE_RECV_ERROR: {
                long osError = 0;
                curl_easy_getinfo(m_transfer.get(), CURLINFO_OS_ERRNO, &osError);
                if (osError != 0) {
                    throw HttpError(HttpError::Kind::ConnectionError, failure);
                }
                // Not the connection: libcurl refused the chunks' framing. A line of it too long
                // to hold is the size error: a chunk size of more digits than libcurl reads (the
                // wire's data lines are seen as well, and only ever told apart by the refusal),
                // or a trailer line still going on at its bound.
                if (m_chunked && (m_longestLeadingHex > longestChunkSizeDigits ||
                                  m_lineBytes >= longestTrailerLineBytes)) {
                    throwTooLarge();
                }
                throw HttpError(HttpError::Kind::Other, failure);
            }
            case CURLE_PEER_FAILED_VERIFICATION:
                throw HttpError::untrustedCertificate(failure, m_host);
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_CONNECT:
            case CURLE_GOT_NOTHING:
            case CURLE_SEND_ERROR:
            case CURLE_PARTIAL_FILE:
            case CURLE_PROXY:
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CIPHER:
            case CURLE_SSL_CACERT_BADFILE:
            case CURLE_SSL_ISSUER_ERROR:
            case CURLE_SSL_INVALIDCERTSTATUS:
            case CURLE_SSL_SHUTDOWN_FAILED:
            case CURLE_USE_SSL_FAILED:
                throw HttpError(HttpError::Kind::ConnectionError, failure);
            default:
                throw HttpError(HttpError::Kind::Other, failure);
        }
    }

    // Told on a later turn, never inside curl's call: the owner may do anything then.
    void tellProgressLater() {
        if (!m_options.onProgress || m_progressQueued) {
            return;
        }
        m_progressQueued = true;
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_progressQueued = false;
                if (m_reason != AbortReason::None) {
                    return;
                }
                // The length of an encoded body is not that of what it gives.
                curl_off_t total = -1;
                if (!m_encoded) {
                    curl_easy_getinfo(m_transfer.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
                }
                m_options.onProgress(m_body.size(), total);
            },
            Qt::QueuedConnection);
    }

    // A reply's bytes count once libcurl has them (a line of its head once the line is whole);
    // the time-out runs from the request's sending, so a reply that stalls fails one to two
    // time-outs after its last bytes.
    void onReceiveTimeout() {
        const bool grew = m_wireBytes > m_wireAtRestart;
        const bool sentSinceRestart = m_requestSent && !m_sentAtRestart;
        if (!m_requestSent || grew || sentSinceRestart) {
            m_wireAtRestart = m_wireBytes;
            m_sentAtRestart = m_requestSent;
            m_receiveTimer.start(*m_options.receiveTimeout);
            return;
        }
        abortLater(AbortReason::ReceiveTimeout);
    }

    void abortLater(AbortReason reason) {
        if (m_reason != AbortReason::None || m_ended.isCompleted()) {
            return;
        }
        m_reason = reason;
        m_receiveTimer.stop();
        m_deadlineTimer.stop();
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_driver->stop(m_transfer.get());
                m_ended.complete(true);
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<CurlDriver> m_driver;
    std::string m_method;
    // The host that TLS checks the certificate for: each redirect is an exchange of its own.
    std::string m_host;
    HttpRequestOptions m_options;
    std::unique_ptr<CURL, EasyCleanup> m_transfer;
    CurlHeaders m_headers;
    QByteArray m_body;
    std::int64_t m_headBytes = 0;
    std::int64_t m_wireBytes = 0;
    std::int64_t m_wireAtRestart = 0;
    bool m_sentAtRestart = false;
    bool m_requestSent = false;
    bool m_chunked = false;
    bool m_encoded = false;
    // The hex digits that begin the current line of a chunked body's wire form (-1: the line has
    // gone on past them), and the most that began one.
    int m_lineHexDigits = 0;
    int m_longestLeadingHex = 0;
    // The bytes of the line the chunked body's wire form ends in, so far.
    std::int64_t m_lineBytes = 0;
    bool m_progressQueued = false;
    long m_status = 0;
    CURLcode m_result = CURLE_OK;
    AbortReason m_reason = AbortReason::None;
    Completer<bool> m_ended;
    QTimer m_receiveTimer;
    QTimer m_deadlineTimer;
    // The queued calls and signal connections die with it.
    QObject m_context;
};

}  // namespace

QCoro::Task<Reply> exchange(std::shared_ptr<CurlDriver> driver, Request request,
                            HttpRequestOptions options, std::chrono::milliseconds timeLeft) {
    Exchange exchange(std::move(driver), request, options, timeLeft);
    QCoro::Task<bool> ended = exchange.ended();
    co_await ended;
    co_return exchange.result();
}

}  // namespace HttpExchange
