/*
 * Starts real core processes as loopback servers and builds the JSON that they and a client core
 * read. A VmessServer reserves its port when constructed, collects its settings through the
 * setters, and only in start() turns them into one configuration for the process, so a setter
 * called later changes nothing until the next start. The two stream builders describe the two ends
 * of one TLS link. coreVerdict runs the same program just to judge a configuration, and fetch
 * sends a single request through a given proxy.
 */
#include "proxy_fixtures.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <qcoro/qcoronetworkreply.h>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>

#include "platform/core_host/inbound_probe.h"
#include "support/event_loop.h"

namespace ProxyFixtures {

CorePrograms programs() {
    const auto found = CorePrograms::locate();
    // An EXPECT does not stop the test: the caller goes on with an empty path after the failure is
    // recorded.
    EXPECT_FALSE(found.core.isEmpty()) << "v2ray is not installed";
    return found;
}

VmessServer::VmessServer(LoopbackPorts& ports, Json stream)
    : m_ports(ports), m_stream(std::move(stream)), m_port(ports.take().value()) {}

VmessServer::~VmessServer() {
    // The process has to end before the port is given back; otherwise the next taker could get a
    // port on which this core still listens.
    m_process.reset();
    m_ports.release(m_port);
}

bool VmessServer::start() {
    m_process =
        std::make_unique<CoreProcess>(CoreProcess::Launch{programs().core, m_directory.path(), {}});
    Json inbound = {{"listen", "127.0.0.1"},
                    {"port", m_port},
                    {"protocol", "vmess"},
                    {"settings", {{"clients", Json::array({{{"id", m_userId}, {"alterId", 0}}})}}}};
    // A null stream leaves the key out, and the core then falls back to plain TCP.
    if (!m_stream.is_null()) {
        inbound["streamSettings"] = m_stream;
    }
    Json out = {{"protocol", "freedom"}};
    if (m_upstreamPort) {
        out = {
            {"protocol", "socks"},
            {"settings",
             {{"servers", Json::array({{{"address", "127.0.0.1"}, {"port", *m_upstreamPort}}})}}}};
    }
    // The core sends whatever no rule matches to its first outbound, so "out" has to stay ahead of
    // "block".
    Json configuration = {
        {"log", {{"loglevel", "warning"}}},
        {"inbounds", Json::array({inbound})},
        {"outbounds", Json::array({out, {{"tag", "block"}, {"protocol", "blackhole"}}})},
    };
    if (m_blockedPort) {
        // The rule matches the destination port: blockPort(8080) gives "port": "8080" with the tag
        // "block", and requests to other ports still leave through the first outbound.
        configuration["routing"] = {
            {"rules", Json::array({{{"type", "field"},
                                    {"port", std::to_string(*m_blockedPort)},
                                    {"outboundTag", "block"}}})}};
    }
    if (!runTask(m_process->start(configuration.dump()))) {
        return false;
    }
    // mKCP runs over UDP, where a TCP connect would be refused however well the server works, so a
    // live process has to be enough. A stream that names no network counts as tcp and is probed.
    if (!m_stream.is_null() && m_stream.value("network", "tcp") == "kcp") {
        return m_process->isRunning();
    }
    return pollUntil([&] { return runTask(InboundProbe::accepts("127.0.0.1", m_port, 200ms)); },
                     60s, 20ms);
}

// The user is the constant userId, so a server given another id by acceptUserId turns this client
// down unless the test edits the result. With no rules all traffic takes "proxy", the first
// outbound; "direct" and "block" wait for rules that a test adds.
Json clientConfiguration(int vmessPort, int socksPort, int httpPort) {
    return Json{
        {"log", {{"loglevel", "warning"}}},
        {"inbounds", Json::array({{{"tag", "socks"},
                                   {"listen", "127.0.0.1"},
                                   {"port", socksPort},
                                   {"protocol", "socks"},
                                   {"settings", {{"auth", "noauth"}, {"udp", true}}}},
                                  {{"tag", "http"},
                                   {"listen", "127.0.0.1"},
                                   {"port", httpPort},
                                   {"protocol", "http"}}})},
        {"outbounds",
         Json::array(
             {{{"tag", "proxy"},
               {"protocol", "vmess"},
               {"settings",
                {{"vnext", Json::array({{{"address", "127.0.0.1"},
                                         {"port", vmessPort},
                                         {"users", Json::array({{{"id", userId},
                                                                 {"alterId", 0},
                                                                 {"security", "auto"}}})}}})}}},
               {"streamSettings", {{"network", "tcp"}}}},
              {{"tag", "direct"}, {"protocol", "freedom"}},
              {{"tag", "block"}, {"protocol", "blackhole"}}})},
        {"routing", {{"domainStrategy", "IPIfNonMatch"}, {"rules", Json::array()}}},
    };
}

Json tlsServerStream(const std::string& certificateFile, const std::string& keyFile) {
    return {{"network", "tcp"},
            {"security", "tls"},
            {"tlsSettings",
             {{"certificates",
               Json::array({{{"certificateFile", certificateFile}, {"keyFile", keyFile}}})}}}};
}

Json tlsClientStream(const std::string& serverName, bool allowInsecure) {
    return {{"network", "tcp"},
            {"security", "tls"},
            {"tlsSettings", {{"serverName", serverName}, {"allowInsecure", allowInsecure}}}};
}

std::string coreVerdict(const Json& configuration) {
    QProcess core;
    core.setProcessChannelMode(QProcess::MergedChannels);
    core.start(programs().core,
               {QStringLiteral("-test"), QStringLiteral("-config"), QStringLiteral("stdin:")});
    core.write(QByteArray::fromStdString(configuration.dump()));
    // The end of input tells the core that the configuration is complete; without it the core
    // would keep reading until the time-out.
    core.closeWriteChannel();
    // A loaded machine can take seconds to start the core; its last line before the end would be
    // a progress line, not the verdict.
    if (!core.waitForFinished(60000)) {
        core.kill();
        core.waitForFinished();
        return "the core did not finish its test within 60 s";
    }
    // The core logs from a thread of its own, so its "Reading config" line may follow the verdict.
    const QString output = QString::fromUtf8(core.readAll());
    const auto lines = output.trimmed().split(QLatin1Char('\n'));
    const QString accepted = QStringLiteral("Configuration OK.");
    // Every line is searched, not just the last: "Configuration OK." followed by a late log line
    // still counts as accepted.
    const bool accepts = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        return line.trimmed() == accepted;
    });
    if (core.exitStatus() == QProcess::NormalExit && core.exitCode() == 0 && accepts) {
        return accepted.toStdString();
    }
    return lines.isEmpty() ? std::string() : lines.last().trimmed().toStdString();
}

std::optional<QByteArray> fetch(const QUrl& url, const QNetworkProxy& proxy) {
    QNetworkAccessManager manager;
    manager.setProxy(proxy);
    QNetworkRequest request(url);
    request.setTransferTimeout(5000);
    // Declared after the manager, the reply is destroyed first, while the manager it belongs to
    // still exists.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // The limits are nested, 5 s in the request, 6 s here and 8 s around it, so a stalled transfer
    // normally ends as a reply with an error and becomes nullopt. An empty body is still a value.
    runTask(qCoro(reply.get()).waitForFinished(6s), 8s);
    if (reply->error() != QNetworkReply::NoError) {
        return std::nullopt;
    }
    return reply->readAll();
}

}  // namespace ProxyFixtures
