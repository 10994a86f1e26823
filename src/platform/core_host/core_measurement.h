#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include "base/async/clock.h"
#include "base/json/strict_json.h"
#include "platform/core_host/core_process.h"
#include "shared_channel/measurement_result.h"

class QNetworkReply;

// One delay measurement: a GET of the URL timed through a SOCKS inbound on `socksPort`. Either a
// temporary core runs the configuration (already reduced to that single inbound), or a core that
// runs already carries it (a measurement core of many servers; the configuration is then null).
// Everything, a core's start included, happens within the time-out.
class CoreMeasurement final : public QObject {
    Q_OBJECT

public:
    struct Request {
        std::string id;
        Json configuration;
        QUrl url;
        std::chrono::milliseconds timeout;
        int socksPort = 0;
    };

    // Without a launch the inbound is served already.
    CoreMeasurement(std::optional<CoreProcess::Launch> launch, Request request, Clock& clock,
                    QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CoreMeasurement)

    const std::string& id() const { return m_request.id; }
    int socksPort() const { return m_request.socksPort; }

    // The size of the response and the delay of the GET in ms (at least 1); the failed result when
    // the core does not come up, the request fails, the time-out passes or the measurement is
    // cancelled. Never throws.
    QCoro::Task<MeasurementResult> run();
    // Ends a running measurement early; run() then gives the failed result.
    void cancel();
    // Ends the temporary core, if it has one.
    QCoro::Task<void> stop();
    bool hasOwnCore() const { return m_process != nullptr; }

private:
    QCoro::Task<MeasurementResult> fetch(std::chrono::steady_clock::time_point deadline);

    Request m_request;
    Clock& m_clock;
    std::unique_ptr<CoreProcess> m_process;
    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    std::int64_t m_size = 0;
    bool m_cancelled = false;
};
