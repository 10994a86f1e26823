/*
 * Runs one core process and maps each configuration key to the port of its inbound. A successful
 * start means that the process came up and then every inbound accepted a connection, asked one
 * after another.
 */
#include "platform/core_host/measurement_core.h"

#include <QPointer>

#include "platform/core_host/inbound_probe.h"

MeasurementCore::MeasurementCore(CoreProcess::Launch launch, Json configuration,
                                 std::vector<Inbound> inbounds, Clock& clock, QObject* parent)
    : QObject(parent),
      m_configuration(std::move(configuration)),
      m_inbounds(std::move(inbounds)),
      m_clock(clock),
      m_process(std::move(launch)) {}

QCoro::Task<bool> MeasurementCore::start(std::chrono::milliseconds timeout) {
    QPointer<MeasurementCore> self(this);
    // Set before the core starts, so that its launch and all the inbounds share one time-out
    // instead of each getting a full one.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto starting = m_process.start(m_configuration.dump());
    const bool started = co_await std::move(starting);
    // The object may be destroyed during a wait, so self is tested after each one, before any
    // member is touched again.
    if (!started || !self) {
        co_return false;
    }
    // Every inbound must accept before a measurement goes through it.
    for (auto it = m_inbounds.rbegin(); it != m_inbounds.rend(); ++it) {
        auto waiting = InboundProbe::awaitListening(
            it->port, deadline, [this] { return m_process.isRunning(); }, m_clock,
            QPointer<QObject>(this));
        const bool ready = co_await std::move(waiting);
        if (!ready || !self) {
            co_return false;
        }
    }
    co_return true;
}

std::optional<int> MeasurementCore::portFor(const std::string& key) const {
    if (m_retired || !m_process.isRunning()) {
        return std::nullopt;
    }
    for (const auto& inbound : m_inbounds) {
        if (inbound.key == key) {
            return inbound.port;
        }
    }
    return std::nullopt;
}
