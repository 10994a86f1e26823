#include "platform/core_host/traffic_watch.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "base/async/spawn_guarded.h"
#include "base/async/wait_for_signal.h"
#include "platform/core_host/inbound_probe.h"
#include "platform/core_host/proxied_answer.h"

namespace {

using std::chrono::milliseconds;

constexpr const char* loopback = "127.0.0.1";
constexpr milliseconds inboundAttempt(250);
constexpr milliseconds inboundPause(100);

}  // namespace

TrafficWatch::TrafficWatch(CoreProcess::Launch launch, Setup setup, ReceivedBytes received,
                           Clock& clock, QObject* parent)
    : QObject(parent),
      m_setup(std::move(setup)),
      m_received(std::move(received)),
      m_clock(clock),
      m_process(std::move(launch)) {
    m_manager.setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, QString::fromLatin1(loopback),
                                     quint16(m_setup.socksPort)));
}

QCoro::Task<bool> TrafficWatch::start() {
    QPointer<TrafficWatch> self(this);
    std::string configuration = m_setup.configuration.dump();
    const bool started = co_await m_process.start(std::move(configuration));
    if (!self || !started) {
        co_return false;
    }
    spawnGuarded(watch());
    co_return true;
}

QCoro::Task<void> TrafficWatch::stop() {
    m_stopping = true;
    co_await m_process.stop();
}

QCoro::Task<void> TrafficWatch::watch() {
    QPointer<TrafficWatch> self(this);
    const QPointer<QObject> context(this);
    const bool up = co_await waitForInbound();
    if (!self || !up) {
        co_return;
    }
    int failures = 0;
    while (!m_stopping) {
        if (!m_process.isRunning()) {
            // The check's own core ended: start it again rather than judge the server by it.
            std::string configuration = m_setup.configuration.dump();
            const bool restarted = co_await m_process.start(std::move(configuration));
            if (!self || m_stopping) {
                co_return;
            }
            if (restarted) {
                co_await waitForInbound();
                if (!self || m_stopping) {
                    co_return;
                }
            }
        }
        const Outcome outcome = co_await checkOnce();
        if (!self || m_stopping) {
            co_return;
        }
        milliseconds pause = m_setup.timing.checkPeriod;
        if (outcome == Outcome::failed) {
            if (++failures >= failuresForLost) {
                if (m_verdict != Verdict::lost) {
                    m_verdict = Verdict::lost;
                    Q_EMIT trafficLost();
                    if (!self) {
                        co_return;
                    }
                }
            } else {
                pause = m_setup.timing.retryPause;
            }
        } else if (outcome == Outcome::passed || m_verdict == Verdict::unknown) {
            // Nothing to tell by is no reason to hold a new connection back.
            failures = 0;
            m_verdict = Verdict::passing;
        }
        const bool alive = co_await m_clock.sleepFor(pause, context);
        if (!alive) {
            co_return;
        }
    }
}

QCoro::Task<bool> TrafficWatch::waitForInbound() {
    QPointer<TrafficWatch> self(this);
    const QPointer<QObject> context(this);
    while (true) {
        const bool accepted =
            co_await InboundProbe::accepts(loopback, m_setup.socksPort, inboundAttempt);
        if (!self || m_stopping || !m_process.isRunning()) {
            co_return false;
        }
        if (accepted) {
            co_return true;
        }
        const bool alive = co_await m_clock.sleepFor(inboundPause, context);
        if (!alive) {
            co_return false;
        }
    }
}

QCoro::Task<TrafficWatch::Outcome> TrafficWatch::checkOnce() {
    QPointer<TrafficWatch> self(this);
    std::optional<std::int64_t> received;
    if (m_received) {
        auto reading = m_received();
        received = co_await std::move(reading);
        if (!self) {
            co_return Outcome::undecided;
        }
    }
    const bool carried = received && m_lastReceived && *received > *m_lastReceived;
    if (received) {
        m_lastReceived = received;
    }
    if (carried) {
        co_return Outcome::passed;
    }
    if (m_setup.checkUrls.empty() && !m_setup.server) {
        co_return Outcome::undecided;
    }
    // The sites and the server are asked at the same time, so that a check ends within its
    // time-out whichever decides.
    QCoro::Task<bool> asking = askSites();
    std::optional<QCoro::Task<bool>> greeting;
    if (m_setup.server) {
        greeting = ServerHandshake::reaches(*m_setup.server, m_setup.timing.checkTimeout);
    }
    const bool answered = co_await std::move(asking);
    bool reached = false;
    if (greeting) {
        reached = co_await std::move(*greeting);
    }
    if (!self) {
        co_return Outcome::undecided;
    }
    if (answered || reached) {
        co_return Outcome::passed;
    }
    co_return Outcome::failed;
}

QCoro::Task<bool> TrafficWatch::askSites() {
    std::vector<QCoro::Task<bool>> fetches;
    fetches.reserve(m_setup.checkUrls.size());
    for (const QUrl& url : m_setup.checkUrls) {
        fetches.push_back(fetch(url));
    }
    bool answered = false;
    for (auto& fetching : fetches) {
        answered = co_await std::move(fetching) || answered;
    }
    co_return answered;
}

QCoro::Task<bool> TrafficWatch::fetch(QUrl url) {
    QPointer<TrafficWatch> self(this);
    QNetworkRequest request(url);
    // A redirect is the check site's answer too.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(m_setup.timing.checkTimeout.count()));
    // Each check opens its own way through the server; a kept connection could outlive it.
    request.setRawHeader("Connection", "close");
    QNetworkReply* reply = m_manager.get(request);
    // The manager takes its replies down with the watch; this wait ends then too.
    QCoro::Task<bool> waiting =
        waitForSignal(*reply, &QNetworkReply::finished, m_setup.timing.checkTimeout);
    const bool finished = co_await waiting;
    if (!self) {
        co_return false;
    }
    const bool answered = finished && ProxiedAnswer::isAnswer(*reply);
    reply->abort();
    reply->deleteLater();
    co_return answered;
}
