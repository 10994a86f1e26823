#pragma once

#include <chrono>

#include <qcoro/qcorotask.h>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include "base/async/clock.h"
#include "base/json/strict_json.h"
#include "platform/core_host/core_process.h"

// Whether traffic passes through the connection's server. A second core runs the server's
// outbound behind a loopback SOCKS inbound, with its output dropped (the connection's log stays
// the user's), and a GET of the check site goes through it: until the first answer the verdict
// is unknown, then every few seconds. Two failures in a row make the connection lost; the next
// answer makes it pass again.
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
        // answer, then two checks that run out, a pause apart.
        constexpr std::chrono::milliseconds detectionBound() const {
            return checkPeriod + checkTimeout + retryPause + checkTimeout;
        }
    };

    struct Setup {
        // Already reduced to the one SOCKS inbound on `socksPort`.
        Json configuration;
        int socksPort = 0;
        QUrl checkUrl;
        Timing timing;
    };

    TrafficWatch(CoreProcess::Launch launch, Setup setup, Clock& clock, QObject* parent = nullptr);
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
    QCoro::Task<void> watch();
    QCoro::Task<bool> waitForInbound();
    QCoro::Task<bool> checkOnce();

    Setup m_setup;
    Clock& m_clock;
    CoreProcess m_process;
    QNetworkAccessManager m_manager;
    Verdict m_verdict = Verdict::unknown;
    bool m_stopping = false;
};
