#include "platform/core_host/traffic_watch.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "base/async/spawn_guarded.h"
#include "platform/core_host/inbound_probe.h"
#include "platform/core_host/site_fetcher.h"

namespace {

using std::chrono::milliseconds;

constexpr const char* loopback = "127.0.0.1";
constexpr milliseconds inboundAttempt(250);
constexpr milliseconds inboundPause(100);
// The counters are the bytes on the connections to the server, so a server that cannot carry a
// connection may still send back the framing of its protocol before it closes it (a VMess response
// header: 38 bytes). Bytes back count as an answer only when they are at least this part of the
// bytes sent meanwhile: a request with its protocol's header is larger than such framing many
// times over, and an answer is seldom so much smaller than its request.
constexpr std::int64_t answerShare = 4;

}  // namespace

TrafficWatch::TrafficWatch(CoreProcess::Launch launch, Setup setup, ReadTraffic readTraffic,
                           Clock& clock, QObject* parent)
    : QObject(parent),
      m_setup(std::move(setup)),
      m_readTraffic(std::move(readTraffic)),
      m_clock(clock),
      m_process(std::move(launch)) {
    m_throughServer.setProxy(QNetworkProxy(
        QNetworkProxy::Socks5Proxy, QString::fromLatin1(loopback), quint16(m_setup.socksPort)));
    m_direct.setProxy(QNetworkProxy::NoProxy);
}

QCoro::Task<bool> TrafficWatch::start() {
    QPointer<TrafficWatch> self(this);
    // The connection's core runs already: what its counters show from now on came back through
    // the server.
    m_lastReadAt = m_clock.now();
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

void TrafficWatch::noteTraffic(TrafficCounters::Totals totals, Clock::TimePoint readAt) {
    // Readings may overlap: the earlier start is the one the new bytes surely came after.
    const Clock::TimePoint since = std::min(m_lastReadAt, readAt);
    m_lastReadAt = std::max(m_lastReadAt, readAt);
    const std::int64_t sent = std::max<std::int64_t>(0, totals.up - m_lastTraffic.up);
    const std::int64_t received = std::max<std::int64_t>(0, totals.down - m_lastTraffic.down);
    m_lastTraffic.up = std::max(m_lastTraffic.up, totals.up);
    m_lastTraffic.down = std::max(m_lastTraffic.down, totals.down);
    if (received > 0 && received * answerShare >= sent) {
        m_carried = true;
        m_unanswered = false;
        prove(since);
    } else if (sent > 0) {
        m_unanswered = true;
    }
}

ServerDiagnosis::UserTraffic TrafficWatch::userTraffic() const {
    using ServerDiagnosis::UserTraffic;
    if (m_unanswered) {
        return UserTraffic::unanswered;
    }
    return m_carried ? UserTraffic::answered : UserTraffic::unproven;
}

void TrafficWatch::prove(Clock::TimePoint at) {
    m_lastProof = m_lastProof ? std::max(*m_lastProof, at) : at;
    m_failures = 0;
    m_verdict = Verdict::passing;
}

Clock::TimePoint TrafficWatch::nextCheck() const {
    if (m_failures > 0 && m_failures < failuresForLost) {
        return m_lastCheckEnded + m_setup.timing.retryPause;
    }
    if (m_failures == 0 && m_lastProof) {
        return *m_lastProof + m_setup.timing.checkPeriod;
    }
    return m_lastCheckEnded + m_setup.timing.checkPeriod;
}

QCoro::Task<void> TrafficWatch::readTraffic() {
    if (!m_readTraffic) {
        co_return;
    }
    QPointer<TrafficWatch> self(this);
    const Clock::TimePoint readAt = m_clock.now();
    auto reading = m_readTraffic();
    const std::optional<TrafficCounters::Totals> traffic = co_await std::move(reading);
    if (self && traffic) {
        noteTraffic(*traffic, readAt);
    }
}

QCoro::Task<void> TrafficWatch::watch() {
    QPointer<TrafficWatch> self(this);
    const QPointer<QObject> context(this);
    const bool up = co_await waitForInbound();
    if (!self || !up) {
        co_return;
    }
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
        const Clock::TimePoint started = m_clock.now();
        const Finding finding = co_await checkOnce();
        if (!self || m_stopping) {
            co_return;
        }
        if (finding.outcome == Outcome::failed && m_failures + 1 >= failuresForLost) {
            // Traffic that came back since the last reading shows the server works.
            co_await readTraffic();
            if (!self || m_stopping) {
                co_return;
            }
        }
        // Traffic that came back while the check ran outweighs what the check found.
        const bool provenMeanwhile = m_lastProof && *m_lastProof >= started;
        if (finding.outcome == Outcome::passed) {
            prove(started);
        } else if (finding.outcome == Outcome::failed && !provenMeanwhile) {
            if (++m_failures >= failuresForLost && m_verdict != Verdict::lost) {
                m_verdict = Verdict::lost;
                m_problem = finding.problem;
                Q_EMIT trafficLost();
                if (!self) {
                    co_return;
                }
            }
        } else if (finding.outcome == Outcome::undecided && m_verdict == Verdict::unknown) {
            // Nothing to tell by is no reason to hold a new connection back.
            m_failures = 0;
            m_verdict = Verdict::passing;
        }
        m_lastCheckEnded = m_clock.now();
        // Proof that comes during the pause puts the check off until that proof is a period old.
        for (;;) {
            const auto wait = std::chrono::duration_cast<milliseconds>(nextCheck() - m_clock.now());
            if (wait <= milliseconds(0)) {
                break;
            }
            const bool alive = co_await m_clock.sleepFor(wait, context);
            if (!alive || m_stopping) {
                co_return;
            }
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
    if (m_setup.checkUrls.empty() && !m_setup.server) {
        co_return Finding{};
    }
    if (m_answering) {
        const QUrl site = m_setup.checkUrls.at(*m_answering);
        const bool answered =
            co_await SiteFetcher::answers(m_throughServer, site, m_setup.timing.checkTimeout);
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
    auto checking = checkFully();
    co_return co_await std::move(checking);
}

QCoro::Task<TrafficWatch::Finding> TrafficWatch::checkFully() {
    QPointer<TrafficWatch> self(this);
    const milliseconds timeout = m_setup.timing.checkTimeout;
    // The handshake beside the sites, so that a server gone is told within one time-out.
    std::optional<QCoro::Task<ServerHandshake::Greeting>> greeting;
    if (m_setup.server) {
        greeting = ServerHandshake::greet(*m_setup.server, timeout);
    }
    // While the user's traffic gets nothing back the check fails unless a site answers through
    // the server; the sites asked directly beside it say why without putting the verdict off.
    std::optional<QCoro::Task<bool>> direct;
    if (userTraffic() == ServerDiagnosis::UserTraffic::unanswered) {
        direct = ServerDiagnosis::sitesAnswer(m_setup.checkUrls, m_direct, timeout);
    }
    auto asking = askSites();
    const std::optional<std::size_t> answering = co_await std::move(asking);
    std::optional<ServerHandshake::Greeting> greeted;
    if (greeting) {
        greeted = co_await std::move(*greeting);
    }
    std::optional<bool> answeredDirectly;
    if (direct) {
        answeredDirectly = co_await std::move(*direct);
    }
    if (!self) {
        co_return Finding{};
    }
    if (answering) {
        m_answering = answering;
        co_return Finding{Outcome::passed};
    }
    // Only now, with nothing through the server from a server that greets, are the sites asked
    // without it (unless they were beside): an idle connection that works never sends a request
    // around the server.
    const ServerDiagnosis::UserTraffic traffic = userTraffic();
    if (!answeredDirectly && ServerDiagnosis::sitesDecide(greeted, traffic)) {
        auto fetching = ServerDiagnosis::sitesAnswer(m_setup.checkUrls, m_direct, timeout);
        answeredDirectly = co_await std::move(fetching);
        if (!self) {
            co_return Finding{};
        }
    }
    const ServerDiagnosis::Diagnosis diagnosis =
        ServerDiagnosis::judge(greeted, answeredDirectly.value_or(false), traffic);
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
