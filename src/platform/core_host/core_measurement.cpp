/*
 * Times one GET through a loopback SOCKS inbound. run() fixes a deadline, starts the temporary
 * core if there is one, waits until its inbound accepts, then hands over to fetch(), which counts
 * the bytes and measures the delay. cancel() sets a flag that both read after their waits. run()
 * does not end the core it started; that is left to stop() or the destructor.
 */
#include "platform/core_host/core_measurement.h"

#include <qcoro/qcoronetworkreply.h>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "core/network/reply_flow.h"
#include "platform/core_host/inbound_probe.h"
#include "platform/core_host/proxied_answer.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string loopbackAddress = "127.0.0.1";

milliseconds remaining(SteadyClock::time_point deadline) {
    return std::max(milliseconds(0),
                    std::chrono::duration_cast<milliseconds>(deadline - SteadyClock::now()));
}

}  // namespace

CoreMeasurement::CoreMeasurement(std::optional<CoreProcess::Launch> launch, Request request,
                                 Clock& clock, QObject* parent)
    : QObject(parent),
      m_request(std::move(request)),
      m_clock(clock),
      m_process(launch ? std::make_unique<CoreProcess>(std::move(*launch)) : nullptr) {
    m_manager.setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy,
                                     QString::fromStdString(loopbackAddress),
                                     quint16(m_request.socksPort)));
}

QCoro::Task<MeasurementResult> CoreMeasurement::run() {
    QPointer<CoreMeasurement> self(this);
    // Taken before the core starts, so that all steps share one allowance: of 5000 ms, a core that
    // needs 300 ms leaves the GET about 4700.
    const auto deadline = SteadyClock::now() + m_request.timeout;
    if (m_process) {
        auto starting = m_process->start(m_request.configuration.dump());
        const bool started = co_await std::move(starting);
        if (!started || !self || m_cancelled) {
            co_return MeasurementResult::failed();
        }
        // awaitListening looks at its context before it calls the lambda, so the raw pointer is
        // not used once this object has gone.
        CoreProcess* process = m_process.get();
        auto waiting = InboundProbe::awaitListening(
            m_request.socksPort, deadline, [process] { return process->isRunning(); }, m_clock,
            QPointer<QObject>(this));
        const bool ready = co_await std::move(waiting);
        if (!ready || !self || m_cancelled) {
            co_return MeasurementResult::failed();
        }
    }
    auto fetching = fetch(deadline);
    const auto result = co_await std::move(fetching);
    co_return result;
}

QCoro::Task<void> CoreMeasurement::stop() {
    if (m_process) {
        auto stopping = m_process->stop();
        co_await std::move(stopping);
    }
}

QCoro::Task<MeasurementResult> CoreMeasurement::fetch(SteadyClock::time_point deadline) {
    QPointer<CoreMeasurement> self(this);
    QNetworkRequest request(m_request.url);
    // A redirect is an answer of the server too; following it would time another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // At least 1, because Qt takes a transfer time-out of 0 as none at all.
    request.setTransferTimeout(int(std::max(milliseconds(1), remaining(deadline)).count()));
    // The site is outside input: what it sends is counted and dropped as it comes, and Qt holds
    // no more of it meanwhile.
    ReplyFlow::limit(request);
    QElapsedTimer elapsed;
    elapsed.start();
    QNetworkReply* reply = m_manager.get(request);
    ReplyFlow::limit(*reply);
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this,
            [this, reply] { m_size += reply->readAll().size(); });
    auto awaitable = qCoro(reply);
    const bool finished =
        co_await awaitable.waitForFinished(std::max(milliseconds(1), remaining(deadline)));
    // The manager owned the reply and went with this object, so neither the reply nor a member may
    // be touched here.
    if (!self) {
        co_return MeasurementResult::failed();
    }
    const auto delay = elapsed.elapsed();
    // An aborted reply finishes too, so the flag is asked as well.
    const bool answered = finished && !m_cancelled && ProxiedAnswer::isAnswer(*reply);
    // Takes what no readyRead has handed over yet; the delay is already fixed above.
    m_size += reply->readAll().size();
    // Disconnected first, so that the abort cannot run the readyRead handler again.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    if (!answered) {
        co_return MeasurementResult::failed();
    }
    co_return MeasurementResult{m_size, std::max<std::int64_t>(1, delay)};
}

void CoreMeasurement::cancel() {
    // Set before the abort, which may finish the reply and resume fetch() at once.
    m_cancelled = true;
    if (m_reply) {
        m_reply->abort();
    }
}
