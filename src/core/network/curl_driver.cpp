#include "core/network/curl_driver.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include <QSocketNotifier>

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

using Notifier = std::unique_ptr<QSocketNotifier, DeleteLater>;

void initialiseCurlOnce() {
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK) {
        throw std::runtime_error("libcurl could not be initialised");
    }
}

}  // namespace

// A notifier of each direction curl waits for. One is dropped later, not at once: curl may give
// up a socket while its notifier's signal is being handled.
struct CurlDriver::Socket {
    Notifier read;
    Notifier write;

    ~Socket() {
        for (QSocketNotifier* notifier : {read.get(), write.get()}) {
            if (notifier) {
                notifier->setEnabled(false);
            }
        }
    }
};

CurlDriver::CurlDriver() {
    initialiseCurlOnce();
    m_multi = curl_multi_init();
    if (!m_multi) {
        throw std::runtime_error("libcurl gave no multi handle");
    }
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlDriver::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlDriver::onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlDriver::~CurlDriver() {
    for (const auto& [transfer, ended] : m_running) {
        curl_multi_remove_handle(m_multi, transfer);
    }
    // Closes the kept connections, telling onSocket, while the sockets' map is still here.
    curl_multi_cleanup(m_multi);
}

void CurlDriver::start(CURL* transfer, Ended ended) {
    m_running.emplace(transfer, std::move(ended));
    if (curl_multi_add_handle(m_multi, transfer) != CURLM_OK) {
        m_running.erase(transfer);
        throw std::runtime_error("libcurl refused a transfer");
    }
}

void CurlDriver::stop(CURL* transfer) {
    if (m_running.erase(transfer) > 0) {
        curl_multi_remove_handle(m_multi, transfer);
    }
}

int CurlDriver::onSocket(CURL* /*transfer*/, curl_socket_t socket, int what, void* driver,
                         void* /*socketData*/) {
    static_cast<CurlDriver*>(driver)->watch(socket, what);
    return 0;
}

int CurlDriver::onTimer(CURLM* /*multi*/, long milliseconds, void* driver) {
    QTimer& timer = static_cast<CurlDriver*>(driver)->m_timer;
    if (milliseconds < 0) {
        timer.stop();
    } else {
        // curl must not be called from its own callback: a time-out of 0 acts on the next turn.
        timer.start(static_cast<int>(milliseconds));
    }
    return 0;
}

void CurlDriver::watch(curl_socket_t socket, int what) {
    if (what == CURL_POLL_REMOVE) {
        m_sockets.erase(socket);
        return;
    }
    std::unique_ptr<Socket>& entry = m_sockets[socket];
    if (!entry) {
        entry = std::make_unique<Socket>();
    }
    const auto direction = [this, socket](Notifier& notifier, QSocketNotifier::Type type,
                                          int events, bool wanted) {
        if (!notifier && wanted) {
            notifier.reset(new QSocketNotifier(socket, type));
            QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                             [this, socket, events] { act(socket, events); });
        }
        if (notifier) {
            notifier->setEnabled(wanted);
        }
    };
    direction(entry->read, QSocketNotifier::Read, CURL_CSELECT_IN, (what & CURL_POLL_IN) != 0);
    direction(entry->write, QSocketNotifier::Write, CURL_CSELECT_OUT, (what & CURL_POLL_OUT) != 0);
}

void CurlDriver::act(curl_socket_t socket, int events) {
    // Whoever is told of an end may let the last reference to this driver go; it dies after this
    // call, not inside it.
    const std::shared_ptr<CurlDriver> self = shared_from_this();
    int running = 0;
    curl_multi_socket_action(m_multi, socket, events, &running);
    tellEnded();
}

void CurlDriver::tellEnded() {
    std::vector<std::pair<CURL*, CURLcode>> ended;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg == CURLMSG_DONE) {
            ended.emplace_back(message->easy_handle, message->data.result);
        }
    }
    for (const auto& [transfer, result] : ended) {
        const auto found = m_running.find(transfer);
        if (found == m_running.end()) {
            continue;
        }
        Ended tell = std::move(found->second);
        m_running.erase(found);
        curl_multi_remove_handle(m_multi, transfer);
        tell(result);
    }
}
