#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include "base/async/clock.h"
#include "base/json/strict_json.h"
#include "platform/core_host/core_process.h"
#include "platform/core_host/server_diagnosis.h"
#include "platform/core_host/server_handshake.h"
#include "platform/core_host/traffic_counters.h"
#include "shared_channel/server_problem.h"

// Whether the connection's server carries traffic. What the server has sent back to the connection
// is proof that it worked then: the connection's traffic figures, read every second, are noted
// here, and nothing is asked while such proof is recent. A check is due a period after the latest
// proof (or after the last check, while there is none), so a server that ends is found lost within
// the same bound whatever its traffic did just before. A check goes through the server: a second
// core runs the server's outbound behind a loopback SOCKS inbound, with its output dropped (the
// connection's log stays the user's). While checks pass, a check fetches the one site that
// answered last, so an idle connection costs one connection through the server a check. When it
// fails, or none has answered yet, every check site is fetched through the server and the
// server's handshake asked, at the same time; any answer of a site, an error status too, passes.
// When none answers, ServerDiagnosis decides and says what is wrong, weighing what the user's
// traffic has shown: sites that answer directly but not through the server make the check fail,
// and when they answer neither way the handshake decides. Once the user's traffic has come back,
// the server's credentials have shown to work: the sites are not asked directly, and the handshake
// decides. What the user sent that got nothing back (the figures show bytes sent and none
// received) is no proof: until something comes back, a check in which no site answers through the
// server fails, however the server greets, and the sites are asked directly, beside the others,
// only to tell why.
//
// Until the first verdict it is unknown; two failed checks in a row make the connection lost (the
// second one always asked every site and the diagnosis, and the traffic figures are read once more
// before it is said); proof of traffic, or the next passing check, makes it pass again.
class TrafficWatch final : public QObject {
    Q_OBJECT

public:
    enum class Verdict { unknown, passing, lost };

    static constexpr int failuresForLost = 2;

    // How often the watch checks and how long a check may take (tests shorten them).
    struct Timing {
        std::chrono::milliseconds checkPeriod{5000};
        std::chrono::milliseconds checkTimeout{5000};
        std::chrono::milliseconds retryPause{1000};

        // The longest time from the end of a server (that no longer greets) to the lost verdict:
        // the next check comes a period after the last proof, which is no later than the end, or
        // once the check that passed then is over, which may have asked the sites both ways; then
        // the first failed check, a pause, and the check of every site beside the handshake, each
        // running out.
        constexpr std::chrono::milliseconds detectionBound() const {
            return std::max(checkPeriod, 2 * checkTimeout) + checkTimeout + retryPause +
                   checkTimeout;
        }
    };

    struct Setup {
        // Already reduced to the one SOCKS inbound on `socksPort`.
        Json configuration;
        int socksPort = 0;
        // None: an idle connection is judged by the server's handshake alone.
        std::vector<QUrl> checkUrls;
        // Nothing: the transport has no handshake of its own to ask.
        std::optional<ServerHandshake::Target> server;
        Timing timing;
    };

    // The bytes the connection has sent through its server and got back so far; nothing when they
    // cannot be read. Read once more before a verdict of lost, besides the readings noted.
    using ReadTraffic = std::function<QCoro::Task<std::optional<TrafficCounters::Totals>>()>;

    TrafficWatch(CoreProcess::Launch launch, Setup setup, ReadTraffic readTraffic, Clock& clock,
                 QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(TrafficWatch)

    // False when the check core could not be started.
    QCoro::Task<bool> start();
    QCoro::Task<void> stop();
    Verdict verdict() const { return m_verdict; }
    // What the check that made the connection lost found wrong with the server.
    ServerProblem problem() const { return m_problem; }
    int socksPort() const { return m_setup.socksPort; }

    // The connection's traffic by a reading that began at `readAt`. More bytes received than
    // before prove that the server worked after the reading before it began; more sent and none
    // received leave what was sent unanswered, until something comes back.
    void noteTraffic(TrafficCounters::Totals totals, Clock::TimePoint readAt);

Q_SIGNALS:
    // The verdict has just turned to lost.
    void trafficLost();

private:
    enum class Outcome { passed, failed, undecided };
    struct Finding {
        Outcome outcome = Outcome::undecided;
        ServerProblem problem = ServerProblem::silent;
    };

    QCoro::Task<void> watch();
    QCoro::Task<bool> waitForInbound();
    QCoro::Task<Finding> checkOnce();
    // Every check site through the server beside the server's handshake, then the diagnosis.
    QCoro::Task<Finding> checkFully();
    // The first check site, in the setup's order, that answered through the server.
    QCoro::Task<std::optional<std::size_t>> askSites();
    QCoro::Task<void> readTraffic();
    ServerDiagnosis::UserTraffic userTraffic() const;
    // The server worked at `at`: the verdict passes.
    void prove(Clock::TimePoint at);
    // When the next check is due, as things stand now.
    Clock::TimePoint nextCheck() const;

    Setup m_setup;
    ReadTraffic m_readTraffic;
    Clock& m_clock;
    CoreProcess m_process;
    QNetworkAccessManager m_throughServer;
    QNetworkAccessManager m_direct;
    // A new connection's counters start at nothing.
    TrafficCounters::Totals m_lastTraffic;
    Clock::TimePoint m_lastReadAt;
    // Whether the server has sent anything back to the connection since its start.
    bool m_carried = false;
    // Whether the connection has sent bytes since the server last sent any back.
    bool m_unanswered = false;
    // The latest time at which the server is known to have worked.
    std::optional<Clock::TimePoint> m_lastProof;
    Clock::TimePoint m_lastCheckEnded;
    int m_failures = 0;
    // The site that answered the last check that asked the sites; nothing after it failed.
    std::optional<std::size_t> m_answering;
    Verdict m_verdict = Verdict::unknown;
    ServerProblem m_problem = ServerProblem::silent;
    bool m_stopping = false;
};
