#pragma once

#include <functional>
#include <map>
#include <memory>

#include <curl/curl.h>
#include <QTimer>
#include <QtGlobal>

class QSocketNotifier;

// Runs libcurl transfers on this thread's Qt event loop, so that none blocks it: curl's multi
// interface, told of its sockets' readiness by QSocketNotifiers and of its own time-outs by a
// QTimer. A transfer's callbacks run inside the driver's calls into curl, on this thread, and only
// then: a transfer reads its connection as fast as this thread takes the bytes, never faster.
//
// The end of a transfer is told from outside curl's calls, so whoever is told may start or stop
// transfers. Connections a finished transfer leaves open are kept for the next transfers of the
// same driver; a transfer stopped before its end closes its connection. Made by std::make_shared:
// the coroutine told of an end may hold the last reference, so the driver keeps itself alive
// until its own call is over.
class CurlDriver final : public std::enable_shared_from_this<CurlDriver> {
public:
    using Ended = std::function<void(CURLcode)>;

    CurlDriver();
    ~CurlDriver();
    Q_DISABLE_COPY_MOVE(CurlDriver)

    // Starts the transfer, whose options are set; `ended` is told its result once it has ended.
    void start(CURL* transfer, Ended ended);
    // Ends the transfer at once if it runs; `ended` is not told.
    void stop(CURL* transfer);

private:
    struct Socket;

    static int onSocket(CURL* transfer, curl_socket_t socket, int what, void* driver,
                        void* socketData);
    static int onTimer(CURLM* multi, long milliseconds, void* driver);
    void watch(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int events);
    void tellEnded();

    CURLM* m_multi;
    QTimer m_timer;
    std::map<curl_socket_t, std::unique_ptr<Socket>> m_sockets;
    std::map<CURL*, Ended> m_running;
};
