#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QObject>

#include "base/async/clock.h"
#include "base/json/strict_json.h"
#include "platform/core_host/core_process.h"

// One proxy core that carries the measurements of many servers at once: a SOCKS inbound per
// server, each routed to that server's outbound (CoreConfiguration::forMeasurements). A search
// over many servers starts it once instead of one core per measurement; a measurement whose
// configuration it carries runs through that server's inbound. Retired, it ends as soon as the
// last measurement through it has ended.
class MeasurementCore final : public QObject {
    Q_OBJECT

public:
    struct Inbound {
        // CoreConfiguration::measurementKey of the server's configuration.
        std::string key;
        int port = 0;
    };

    MeasurementCore(CoreProcess::Launch launch, Json configuration, std::vector<Inbound> inbounds,
                    Clock& clock, QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(MeasurementCore)

    // Starts the core; true once every inbound accepts connections within the time-out.
    QCoro::Task<bool> start(std::chrono::milliseconds timeout);
    QCoro::Task<void> stop() { return m_process.stop(); }

    // The port of the inbound that carries the configuration of this key, while the core runs
    // and is not retired.
    std::optional<int> portFor(const std::string& key) const;
    const std::vector<Inbound>& inbounds() const { return m_inbounds; }

    void addUser() { ++m_users; }
    void removeUser() { --m_users; }
    void retire() { m_retired = true; }
    // Retired and used by no measurement: ready to end.
    bool isDone() const { return m_retired && m_users == 0; }

private:
    Json m_configuration;
    std::vector<Inbound> m_inbounds;
    Clock& m_clock;
    CoreProcess m_process;
    int m_users = 0;
    bool m_retired = false;
};
