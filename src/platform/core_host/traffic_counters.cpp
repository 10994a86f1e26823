#include "platform/core_host/traffic_counters.h"

#include <qcoro/qcoroprocess.h>
#include <QProcess>
#include <QRegularExpression>

namespace {

constexpr std::chrono::milliseconds answerTimeout{3000};

}  // namespace

TrafficCounters::TrafficCounters(QString clientProgram, int apiPort, std::string outboundTag)
    : m_clientProgram(std::move(clientProgram)),
      m_apiPort(apiPort),
      m_outboundTag(std::move(outboundTag)) {}

QCoro::Task<std::optional<TrafficCounters::Totals>> TrafficCounters::read() const {
    QProcess client;
    client.setProgram(m_clientProgram);
    // The pattern is fixed text: the tag is matched in our code, never put into the request.
    client.setArguments({QStringLiteral("api"),
                         QStringLiteral("--server=127.0.0.1:%1").arg(m_apiPort),
                         QStringLiteral("StatsService.QueryStats"),
                         QStringLiteral("pattern: \"outbound>>>\" reset: false")});
    client.setStandardInputFile(QProcess::nullDevice());
    client.start(QIODevice::ReadOnly);
    auto awaitable = qCoro(client);
    const bool finished = co_await awaitable.waitForFinished(answerTimeout);
    if (!finished) {
        client.kill();
        client.waitForFinished(100);
        co_return std::nullopt;
    }
    if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) {
        co_return std::nullopt;
    }
    const QByteArray output = client.readAllStandardOutput();
    const auto counters =
        parseAnswer(std::string_view(output.constData(), std::size_t(output.size())));
    const auto value = [&](std::string_view direction) -> std::int64_t {
        const auto it =
            counters.find("outbound>>>" + m_outboundTag + ">>>traffic>>>" + std::string(direction));
        return it == counters.end() ? 0 : it->second;
    };
    co_return Totals{value("uplink"), value("downlink")};
}

std::map<std::string, std::int64_t> TrafficCounters::parseAnswer(std::string_view text) {
    // The answer is the protobuf text form: stat: < name: "…" value: 123 > per counter.
    static const QRegularExpression statPattern(
        QStringLiteral("stat\\s*:?\\s*[<{]\\s*name:\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\s*(?:value:\\s*("
                       "-?\\d+))?\\s*[>}]"));
    std::map<std::string, std::int64_t> counters;
    auto matches = statPattern.globalMatch(QString::fromUtf8(text.data(), qsizetype(text.size())));
    while (matches.hasNext()) {
        const auto match = matches.next();
        counters[match.captured(1).toStdString()] = match.captured(2).toLongLong();
    }
    return counters;
}
