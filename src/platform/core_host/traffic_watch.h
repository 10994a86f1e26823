#pragma once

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
#include "platform/core_host/server_handshake.h"
#include "shared_channel/server_problem.h"

// Whether the connection's server carries traffic. Every few seconds the watch looks at what the
// server has sent back to the connection since the last look: any of the user's own traffic is
// proof, and nothing is asked then. An idle connection is checked through the server: a second
// core runs the server's outbound behind a loopback SOCKS inbound, with its output dropped (the
// connection's log stays the user's). While checks pass, a check fetches the one site that
// answered last, so an idle connection costs one connection through the server a check. When it
// fails, or none has answered yet, every check site is fetched through the server at the same
// time; any answer of a site, an error status too, passes. When none answers, ServerDiagnosis
// decides and says what is wrong: sites that answer directly but not through the server make the
// check fail; when they answer neither way the server's handshake decides.
//
// Until the first verdict it is unknown; two failed checks in a row make the connection lost (the
// second one always asked every site and the diagnosis); the next passing one makes it pass again.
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

        // The longest time from the server's end to the lost verdict: the pause after the last
        // check that passed, the check of the site that answered then, a pause, and a check of
        // every site followed by the diagnosis, each step running out.
        constexpr std::chrono::milliseconds detectionBound() const {
            return checkPeriod + checkTimeout + retryPause + 2 * checkTimeout;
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

    // The bytes the connection's server has sent back so far; nothing when they cannot be read.
    using ReceivedBytes = std::function<QCoro::Task<std::optional<std::int64_t>>()>;

    TrafficWatch(CoreProcess::Launch launch, Setup setup, ReceivedBytes received, Clock& clock,
                 QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(TrafficWatch)

    // False when the check core could not be started.
    QCoro::Task<bool> start();
    QCoro::Task<void> stop();
    Verdict verdict() const { return m_verdict; }
    // What the check that made the connection lost found wrong with the server.
    ServerProblem problem() const { return m_problem; }
    int socksPort() const { return m_setup.socksPort; }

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
    // The first check site, in the setup's order, that answered through the server.
    QCoro::Task<std::optional<std::size_t>> askSites();

    Setup m_setup;
    ReceivedBytes m_received;
    Clock& m_clock;
    CoreProcess m_process;
    QNetworkAccessManager m_throughServer;
    QNetworkAccessManager m_direct;
    std::optional<std::int64_t> m_lastReceived;
    // The site that answered the last check that asked the sites; nothing after it failed.
    std::optional<std::size_t> m_answering;
    Verdict m_verdict = Verdict::unknown;
    ServerProblem m_problem = ServerProblem::silent;
    bool m_stopping = false;
};
