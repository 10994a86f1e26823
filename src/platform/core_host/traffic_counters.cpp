#include "platform/core_host/traffic_counters.h"

#include <QAbstractNetworkCache>
#include <QBuffer>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "base/async/wait_for_signal.h"
#include "platform/core_host/core_configuration.h"
#include "platform/core_host/core_stats.pb.h"

namespace {

using v2ray::core::app::stats::command::QueryStatsRequest;
using v2ray::core::app::stats::command::QueryStatsResponse;

constexpr std::chrono::milliseconds answerTimeout{3000};
constexpr const char* queryPath = "/v2ray.core.app.stats.command.StatsService/QueryStats";
constexpr int frameHeaderSize = 5;

// Qt 6.4 reads the reply's headers a second time when the gRPC trailers arrive and, finding no
// cache that took the reply, complains on the console for every query. A cache that accepts
// every reply and keeps nothing keeps it quiet.
class DiscardingCache final : public QAbstractNetworkCache {
public:
    QNetworkCacheMetaData metaData(const QUrl&) override { return {}; }
    void updateMetaData(const QNetworkCacheMetaData&) override {}
    QIODevice* data(const QUrl&) override { return nullptr; }
    bool remove(const QUrl&) override { return false; }
    qint64 cacheSize() const override { return 0; }
    QIODevice* prepare(const QNetworkCacheMetaData&) override {
        auto* sink = new QBuffer(this);
        sink->open(QIODevice::WriteOnly);
        return sink;
    }
    void insert(QIODevice* device) override { device->deleteLater(); }
    void clear() override {}
};

}  // namespace

TrafficCounters::TrafficCounters(int apiPort, const std::string& token, std::string outboundTag)
    : m_apiPort(apiPort), m_outboundTag(std::move(outboundTag)) {
    // The inbound hands whatever comes through it to the API, so the target address below is
    // only a name for the request.
    m_manager.setProxy(QNetworkProxy(
        QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), static_cast<quint16>(apiPort),
        QString::fromLatin1(CoreConfiguration::apiUser.data(), CoreConfiguration::apiUser.size()),
        QString::fromStdString(token)));
    m_manager.setCache(new DiscardingCache);
}

QByteArray TrafficCounters::frame(const std::string& message) {
    const auto length = static_cast<quint32>(message.size());
    QByteArray framed;
    framed.reserve(frameHeaderSize + qsizetype(message.size()));
    framed.append('\0');
    for (int shift = 24; shift >= 0; shift -= 8) {
        framed.append(static_cast<char>((length >> shift) & 0xff));
    }
    framed.append(message.data(), qsizetype(message.size()));
    return framed;
}

std::optional<std::string> TrafficCounters::unframe(const QByteArray& body) {
    if (body.size() < frameHeaderSize || body[0] != '\0') {
        return std::nullopt;
    }
    quint32 length = 0;
    for (int i = 1; i < frameHeaderSize; ++i) {
        length = (length << 8) | static_cast<unsigned char>(body[i]);
    }
    if (qsizetype(length) != body.size() - frameHeaderSize) {
        return std::nullopt;
    }
    return std::string(body.constData() + frameHeaderSize, length);
}

QCoro::Task<std::optional<TrafficCounters::Totals>> TrafficCounters::read() {
    QueryStatsRequest query;
    // The pattern is fixed text: the tag is matched in our code, never put into the request.
    query.set_pattern("outbound>>>");
    query.set_reset(false);

    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_apiPort).arg(QLatin1String(queryPath))));
    request.setAttribute(QNetworkRequest::Http2DirectAttribute, true);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/grpc"));
    request.setRawHeader("te", "trailers");
    request.setTransferTimeout(int(answerTimeout.count()));
    const QPointer<QNetworkReply> reply =
        m_manager.sendCustomRequest(request, "POST", frame(query.SerializeAsString()));
    // The manager takes its replies down with the session, without their finished signal; this
    // wait ends then too.
    QCoro::Task<bool> waiting = waitForSignal(*reply, &QNetworkReply::finished, answerTimeout);
    const bool finished = co_await waiting;
    if (!reply) {
        co_return std::nullopt;
    }
    reply->deleteLater();
    if (!finished) {
        reply->abort();
        co_return std::nullopt;
    }

    const QByteArray status = reply->rawHeader("grpc-status");
    if (reply->error() != QNetworkReply::NoError || (!status.isEmpty() && status != "0")) {
        co_return std::nullopt;
    }
    const auto message = unframe(reply->readAll());
    QueryStatsResponse answer;
    if (!message || !answer.ParseFromString(*message)) {
        co_return std::nullopt;
    }
    const std::string prefix = "outbound>>>" + m_outboundTag + ">>>traffic>>>";
    Totals totals;
    for (const auto& stat : answer.stat()) {
        if (stat.name() == prefix + "uplink") {
            totals.up = stat.value();
        } else if (stat.name() == prefix + "downlink") {
            totals.down = stat.value();
        }
    }
    co_return totals;
}
