#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <qcoro/qcorotask.h>
#include <QString>

// The traffic counters of one outbound of a running core, read through the core's statistics API
// with the core's own API client program.
class TrafficCounters final {
public:
    struct Totals {
        std::int64_t up = 0;
        std::int64_t down = 0;
    };

    TrafficCounters(QString clientProgram, int apiPort, std::string outboundTag);

    // Nothing when the API did not answer (the core is gone or still starting).
    QCoro::Task<std::optional<Totals>> read() const;

    // The counters of the API client's answer, by name. A counter that the answer leaves without a
    // value is 0.
    static std::map<std::string, std::int64_t> parseAnswer(std::string_view text);

private:
    QString m_clientProgram;
    int m_apiPort;
    std::string m_outboundTag;
};
