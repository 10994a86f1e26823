#include "platform/core_host/traffic_watch.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "base/async/spawn_guarded.h"
#include "platform/core_host/inbound_probe.h"
#include "platform/core_host/server_diagnosis.h"
#include "platform/core_host/site_fetcher.h"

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
    m_throughServer.setProxy(QNetworkProxy(
        QNetworkProxy::Socks5Proxy, QString::fromLatin1(loopback), quint16(m_setup.socksPort)));
    m_direct.setProxy(QNetworkProxy::NoProxy);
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
        const Finding finding = co_await checkOnce();
        if (!self || m_stopping) {
            co_return;
        }
        const Outcome outcome = finding.outcome;
        milliseconds pause = m_setup.timing.checkPeriod;
        if (outcome == Outcome::failed) {
            if (++failures >= failuresForLost) {
                if (m_verdict != Verdict::lost) {
                    m_verdict = Verdict::lost;
                    m_problem = finding.problem;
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

QCoro::Task<TrafficWatch::Finding> TrafficWatch::checkOnce() {
    QPointer<TrafficWatch> self(this);
    std::optional<std::int64_t> received;
    if (m_received) {
        auto reading = m_received();
        received = co_await std::move(reading);
        if (!self) {
            co_return Finding{};
        }
    }
    const bool carried = received && m_lastReceived && *received > *m_lastReceived;
    if (received) {
        m_lastReceived = received;
    }
    if (carried) {
        co_return Finding{Outcome::passed};
    }
    if (m_setup.checkUrls.empty() && !m_setup.server) {
        co_return Finding{};
    }
    const milliseconds timeout = m_setup.timing.checkTimeout;
    if (m_answering) {
        const QUrl site = m_setup.checkUrls.at(*m_answering);
        const bool answered = co_await SiteFetcher::answers(m_throughServer, site, timeout);
        if (!self) {
            co_return Finding{};
        }
        if (answered) {
            co_return Finding{Outcome::passed};
        }
        // One site gone quiet is not yet the server's fault: the next check, soon, asks every site
        // and, when none answers, the diagnosis, and only that one can make the connection lost.
        m_answering.reset();
        co_return Finding{Outcome::failed};
    }
    auto asking = askSites();
    const std::optional<std::size_t> answering = co_await std::move(asking);
    if (!self) {
        co_return Finding{};
    }
    if (answering) {
        m_answering = answering;
        co_return Finding{Outcome::passed};
    }
    // Only now, with nothing through the server, are the sites asked without it: an idle
    // connection that works never sends a request around the server.
    auto diagnosing = ServerDiagnosis::of(m_setup.server, m_setup.checkUrls, m_direct, timeout);
    const ServerDiagnosis::Diagnosis diagnosis = co_await std::move(diagnosing);
    if (!self) {
        co_return Finding{};
    }
    if (diagnosis.works) {
        co_return Finding{Outcome::passed};
    }
    co_return Finding{Outcome::failed, diagnosis.problem};
}

QCoro::Task<std::optional<std::size_t>> TrafficWatch::askSites() {
    std::vector<QCoro::Task<bool>> fetches;
    fetches.reserve(m_setup.checkUrls.size());
    for (const QUrl& url : m_setup.checkUrls) {
        fetches.push_back(SiteFetcher::answers(m_throughServer, url, m_setup.timing.checkTimeout));
    }
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < fetches.size(); ++i) {
        const bool answered = co_await std::move(fetches[i]);
        if (answered && !first) {
            first = i;
        }
    }
    co_return first;
}
