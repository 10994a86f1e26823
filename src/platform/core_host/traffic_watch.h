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

// Whether the connection's server carries traffic. Every few seconds the watch looks at what the
// server has sent back to the connection since the last look: any of the user's own traffic is
// proof, and nothing is asked then. An idle connection is checked through the server: a second
// core runs the server's outbound behind a loopback SOCKS inbound, with its output dropped (the
// connection's log stays the user's), and the check sites are fetched through it at the same time.
// Any answer of a site, an error status too, passes. When none answers, the server itself decides
// (ServerHandshake): a server that accepts the connection (and the TLS handshake) is working and a
// site is what cannot be reached behind it; for a transport over UDP, where no such handshake
// exists, the sites' silence is the server's. Until the first verdict it is unknown; two failed
// checks in a row make the connection lost; the next passing one makes it pass again.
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
        // check that passed, then two checks that run out, a pause apart.
        constexpr std::chrono::milliseconds detectionBound() const {
            return checkPeriod + checkTimeout + retryPause + checkTimeout;
        }
    };

    struct Setup {
        // Already reduced to the one SOCKS inbound on `socksPort`.
        Json configuration;
        int socksPort = 0;
        // Fetched all at once; none: an idle connection is judged by the server alone.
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
    int socksPort() const { return m_setup.socksPort; }

Q_SIGNALS:
    // The verdict has just turned to lost.
    void trafficLost();

private:
    enum class Outcome { passed, failed, undecided };

    QCoro::Task<void> watch();
    QCoro::Task<bool> waitForInbound();
    QCoro::Task<Outcome> checkOnce();
    // Whether any check site answered through the server.
    QCoro::Task<bool> askSites();
    QCoro::Task<bool> fetch(QUrl url);

    Setup m_setup;
    ReceivedBytes m_received;
    Clock& m_clock;
    CoreProcess m_process;
    QNetworkAccessManager m_manager;
    std::optional<std::int64_t> m_lastReceived;
    Verdict m_verdict = Verdict::unknown;
    bool m_stopping = false;
};
