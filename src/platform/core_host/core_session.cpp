#include "platform/core_host/core_session.h"

#include "base/async/spawn_guarded.h"
#include "platform/core_host/inbound_probe.h"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds statisticsPeriod(1000);
constexpr milliseconds inboundProbeTimeout(1000);

std::int64_t perSecond(std::int64_t bytes, milliseconds elapsed) {
    return elapsed.count() > 0 ? std::max<std::int64_t>(0, bytes) * 1000 / elapsed.count() : 0;
}

}  // namespace

CoreSession::CoreSession(CoreProcess::Launch launch, Setup setup, Clock& clock, StatisticsSink sink)
    : m_setup(std::move(setup)),
      m_clock(clock),
      m_sink(std::move(sink)),
      m_process(std::move(launch)),
      m_counters(m_setup.apiPort, m_setup.apiToken, m_setup.outboundTag) {
    connect(&m_process, &CoreProcess::exited, this, &CoreSession::coreExited);
}

QCoro::Task<bool> CoreSession::start() {
    QPointer<CoreSession> self(this);
    std::string configuration = m_setup.configuration.dump();
    const bool started = co_await m_process.start(std::move(configuration));
    if (!self || !started) {
        co_return false;
    }
    m_lastSample = m_clock.now();
    spawnGuarded(reportStatistics());
    co_return true;
}

QCoro::Task<void> CoreSession::stop() {
    m_stopping = true;
    co_await m_process.stop();
}

QCoro::Task<std::string> CoreSession::connectionState() {
    QPointer<CoreSession> self(this);
    if (!m_process.isRunning()) {
        co_return "exited";
    }
    if (!m_inboundUp && m_setup.socks) {
        // Once up, the inbound stays up as long as the core runs, so it is probed only until then.
        const bool accepted = co_await InboundProbe::accepts(
            m_setup.socks->address, m_setup.socks->port, inboundProbeTimeout);
        if (!self) {
            co_return "exited";
        }
        m_inboundUp = accepted;
    }
    if (!m_process.isRunning()) {
        co_return "exited";
    }
    co_return m_inboundUp ? "connected" : "starting";
}

QCoro::Task<void> CoreSession::reportStatistics() {
    QPointer<CoreSession> self(this);
    const QPointer<QObject> context(this);
    for (;;) {
        const bool alive = co_await m_clock.sleepFor(statisticsPeriod, context);
        if (!alive || m_stopping || !m_process.isRunning()) {
            co_return;
        }
        if (m_sink.isListening()) {
            co_await reportOnce();
            if (!self) {
                co_return;
            }
        }
    }
}

QCoro::Task<void> CoreSession::reportOnce() {
    QPointer<CoreSession> self(this);
    const auto totals = co_await m_counters.read();
    if (!self || !totals || m_stopping) {
        co_return;
    }
    const auto now = m_clock.now();
    const auto elapsed = std::chrono::duration_cast<milliseconds>(now - m_lastSample);
    Statistic statistic{
        .id = m_setup.vpnId,
        .serverName = std::nullopt,
        .currentDownLink = perSecond(totals->down - m_lastTotals.down, elapsed),
        .currentUpLink = perSecond(totals->up - m_lastTotals.up, elapsed),
        .totalDownLink = totals->down,
        .totalUpLink = totals->up,
        .dateTime = DateTime::fromClock(m_clock.now()),
    };
    m_lastTotals = *totals;
    m_lastSample = now;
    m_sink.publish(statistic);
}
