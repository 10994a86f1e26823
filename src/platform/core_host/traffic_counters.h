#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QNetworkAccessManager>
#include <QtGlobal>

// The traffic counters of one outbound of a running core, read from the core's statistics service:
// gRPC, that is HTTP/2 without TLS, through the core's SOCKS API inbound on the loopback port,
// which admits the session's token alone (CoreConfiguration::withStatisticsApi). One connection
// serves every query of the session (Qt keeps it open between requests), so the core logs one
// accepted connection instead of one per query, and no process is started for a query.
class TrafficCounters final {
public:
    struct Totals {
        std::int64_t up = 0;
        std::int64_t down = 0;
    };

    TrafficCounters(int apiPort, const std::string& token, std::string outboundTag);
    Q_DISABLE_COPY_MOVE(TrafficCounters)

    // Nothing when the service did not answer in time or not in full (the core is gone or still
    // starting).
    QCoro::Task<std::optional<Totals>> read();

    // A gRPC message: no compression, the length in four bytes (big-endian), the message.
    static QByteArray frame(const std::string& message);
    // The message of a reply that holds exactly one uncompressed gRPC message; nothing otherwise.
    static std::optional<std::string> unframe(const QByteArray& body);

private:
    int m_apiPort;
    std::string m_outboundTag;
    QNetworkAccessManager m_manager;
};
