#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTimer>
#include <QUrl>

// A user who keeps browsing through a connection's local proxy: a fetch of the page every `gap`,
// each given the user's patience of 5 s, on the test's event loop, from the moment it is made
// until it goes.
class UserFetches final {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    UserFetches(const QNetworkProxy& proxy, QUrl page, std::chrono::milliseconds gap);
    Q_DISABLE_COPY_MOVE(UserFetches)

    // When the earliest fetch that failed was sent; nothing while every fetch that ended came back.
    std::optional<TimePoint> firstFailureSent() const;
    int cameBack() const { return m_cameBack; }
    // Whether every fetch sent before `moment` has ended.
    bool endedBefore(TimePoint moment) const;

private:
    void send();

    struct Fetch {
        TimePoint sent;
        bool ended = false;
        bool failed = false;
    };

    QNetworkAccessManager m_browser;
    QUrl m_page;
    QTimer m_timer;
    std::vector<std::shared_ptr<Fetch>> m_fetches;
    int m_cameBack = 0;
};
