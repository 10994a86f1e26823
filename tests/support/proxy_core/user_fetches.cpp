/*
 * Sends a fetch of one page through the proxy at a fixed interval and records how each ended. The
 * timer calls send(), which appends a record, and the reply's finished handler fills it in; the
 * queries then read the records in the order of sending.
 */
#include "support/proxy_core/user_fetches.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

constexpr int patienceMs = 5000;

}  // namespace

UserFetches::UserFetches(const QNetworkProxy& proxy, QUrl page, std::chrono::milliseconds gap)
    : m_page(std::move(page)) {
    m_browser.setProxy(proxy);
    m_timer.setInterval(gap);
    QObject::connect(&m_timer, &QTimer::timeout, &m_browser, [this] { send(); });
    m_timer.start();
    // The timer first fires after a whole gap, so the first fetch is sent by hand.
    send();
}

void UserFetches::send() {
    QNetworkRequest request(m_page);
    request.setTransferTimeout(patienceMs);
    auto fetch = std::make_shared<Fetch>(Fetch{.sent = std::chrono::steady_clock::now()});
    m_fetches.push_back(fetch);
    QNetworkReply* reply = m_browser.get(request);
    QObject::connect(reply, &QNetworkReply::finished, &m_browser, [this, reply, fetch] {
        fetch->ended = true;
        fetch->failed = reply->error() != QNetworkReply::NoError;
        m_cameBack += fetch->failed ? 0 : 1;
        reply->deleteLater();
    });
}

std::optional<UserFetches::TimePoint> UserFetches::firstFailureSent() const {
    // Records stand in sending order, so the first failed one is the earliest sent.
    for (const auto& fetch : m_fetches) {
        if (fetch->ended && fetch->failed) {
            return fetch->sent;
        }
    }
    return std::nullopt;
}

bool UserFetches::endedBefore(TimePoint moment) const {
    for (const auto& fetch : m_fetches) {
        if (fetch->sent < moment && !fetch->ended) {
            return false;
        }
    }
    return true;
}
