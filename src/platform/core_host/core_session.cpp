/*
 * Runs a connection's core, with a traffic watch beside it when the setup has a check. start()
 * brings up the core, then the watch, then a loop that reads the counters each period while there
 * is a watch or a listener. Each reading goes to the watch first and then, as rates and totals, to
 * the sink. connectionState() combines the process, the inbound probe and the watch's verdict. The
 * coroutines hold a guarded pointer, since the session may be destroyed while they wait.
 */
#include "platform/core_host/core_session.h"

#include <utility>

#include "base/async/spawn_guarded.h"
#include "platform/core_host/inbound_probe.h"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds statisticsPeriod(1000);
constexpr milliseconds inboundProbeTimeout(1000);

// Bytes per second from a difference: 3000 bytes in 1500 ms give 2000. A negative difference, as
// when a counter starts again, gives 0, and so does an interval of no length, which could not be
// divided by.
std::int64_t perSecond(std::int64_t bytes, milliseconds elapsed) {
    return elapsed.count() > 0 ? std::max<std::int64_t>(0, bytes) * 1000 / elapsed.count() : 0;
}

}  // namespace

// The launch is copied into the process, not moved, because the check core below is built from it
// too. The counters read m_setup, which is declared before them and so is filled already.
CoreSession::CoreSession(CoreProcess::Launch launch, Setup setup, Clock& clock, StatisticsSink sink)
    : m_setup(std::move(setup)),
      m_clock(clock),
      m_sink(std::move(sink)),
      m_process(launch),
      m_counters(m_setup.apiPort, m_setup.apiToken, m_setup.outboundTag) {
    connect(&m_process, &CoreProcess::exited, this, &CoreSession::coreExited);
    if (m_setup.trafficCheck) {
        // The check core's output is dropped: a check every few seconds would fill the log.
        CoreProcess::Launch quiet = launch;
        quiet.log = nullptr;
        // The counters the statistics report from, read once more before a loss is said.
        TrafficWatch::ReadTraffic readTraffic = [this] { return m_counters.read(); };
        // Declared after the counters and the process, the watch is destroyed before them, so its
        // reading callback does not outlive what it reads.
        m_watch = std::make_unique<TrafficWatch>(std::move(quiet), *m_setup.trafficCheck,
                                                 std::move(readTraffic), m_clock);
        connect(m_watch.get(), &TrafficWatch::trafficLost, this, &CoreSession::trafficLost);
    }
}

std::optional<int> CoreSession::checkPort() const {
    return m_setup.trafficCheck ? std::optional(m_setup.trafficCheck->socksPort) : std::nullopt;
}

ServerProblem CoreSession::problem() const {
    return m_watch ? m_watch->problem() : ServerProblem::silent;
}

QCoro::Task<bool> CoreSession::start() {
    QPointer<CoreSession> self(this);
    std::string configuration = m_setup.configuration.dump();
    const bool started = co_await m_process.start(std::move(configuration));
    if (!self || !started) {
        co_return false;
    }
    if (m_watch) {
        const bool watching = co_await m_watch->start();
        if (!self) {
            co_return false;
        }
        if (!watching) {
            // A failed start leaves no core running behind it.
            co_await m_process.stop();
            co_return false;
        }
    }
    // The first rate is measured from here, not from the construction.
    m_lastSample = m_clock.now();
    spawnGuarded(reportStatistics());
    co_return true;
}

QCoro::Task<void> CoreSession::stop() {
    QPointer<CoreSession> self(this);
    // Set before the first wait, so that the statistics loop and a reading under way give up
    // instead of reporting during the stop.
    m_stopping = true;
    if (m_watch) {
        co_await m_watch->stop();
        if (!self) {
            co_return;
        }
    }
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
    // Asked again, because the core may have ended while the probe waited.
    if (!m_process.isRunning()) {
        co_return "exited";
    }
    if (!m_inboundUp) {
        co_return "starting";
    }
    if (!m_watch) {
        co_return "connected";
    }
    switch (m_watch->verdict()) {
        case TrafficWatch::Verdict::passing:
            co_return "connected";
        case TrafficWatch::Verdict::lost:
            co_return "lost";
        case TrafficWatch::Verdict::unknown:
            break;
    }
    co_return "starting";
}

QCoro::Task<void> CoreSession::reportStatistics() {
    QPointer<CoreSession> self(this);
    const QPointer<QObject> context(this);
    for (;;) {
        const bool alive = co_await m_clock.sleepFor(statisticsPeriod, context);
        // The order matters: the members may be read only when the sleep says the session is still
        // there.
        if (!alive || m_stopping || !m_process.isRunning()) {
            co_return;
        }
        // The traffic check goes by the same reading, also while nobody listens.
        if (m_watch || m_sink.isListening()) {
            co_await reportOnce();
            if (!self) {
                co_return;
            }
        }
    }
}

QCoro::Task<void> CoreSession::reportOnce() {
    QPointer<CoreSession> self(this);
    const auto readAt = m_clock.now();
    const auto totals = co_await m_counters.read();
    // A failed reading leaves the last totals and their time as they were, so the next rate is
    // spread over the whole gap.
    if (!self || !totals || m_stopping) {
        co_return;
    }
    if (m_watch) {
        m_watch->noteTraffic(*totals, readAt);
    }
    const auto now = m_clock.now();
    const auto elapsed = std::chrono::duration_cast<milliseconds>(now - m_lastSample);
    // Replaced even when nobody listens, so that a later listener's first rate does not include
    // traffic already read for the watch. Going from 10000 to 14000 bytes in 2000 ms reports 2000
    // per second.
    const TrafficCounters::Totals last = std::exchange(m_lastTotals, *totals);
    m_lastSample = now;
    if (!m_sink.isListening()) {
        co_return;
    }
    Statistic statistic{
        .id = m_setup.vpnId,
        .serverName = std::nullopt,
        .currentDownLink = perSecond(totals->down - last.down, elapsed),
        .currentUpLink = perSecond(totals->up - last.up, elapsed),
        .totalDownLink = totals->down,
        .totalUpLink = totals->up,
        .dateTime = DateTime::fromClock(now),
    };
    m_sink.publish(statistic);
}
