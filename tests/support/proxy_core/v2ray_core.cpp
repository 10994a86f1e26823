/*
 * Runs the v2ray program as a child process, with its configuration given on standard input, so no
 * file has to be written. check() waits for a validating run to end and judges it, while start()
 * hands back the running process. startVmessServer() builds a server configuration as JSON and
 * passes it to start().
 */
#include "support/proxy_core/v2ray_core.h"

#include "geo_data_folder.h"

namespace V2RayCore {

namespace {

const QString executable = QStringLiteral(SKARNELIO_V2RAY_EXECUTABLE);

// The geo data generated in the build tree, which the configurations' categories refer to.
QProcessEnvironment coreEnvironment() {
    // The system's variables are kept, and only the folder of the geo data is replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("V2RAY_LOCATION_ASSET"),
                       QStringLiteral(SKARNELIO_GEO_DATA_DIR));
    return environment;
}

}  // namespace

CheckResult check(const std::string& configuration) {
    ChildProcess core(
        executable, {QStringLiteral("-test"), QStringLiteral("-config"), QStringLiteral("stdin:")},
        QByteArray::fromStdString(configuration), coreEnvironment());
    // Reading the geo data alone costs the core a few seconds of CPU; a busy machine stretches
    // that well past ten.
    const int exitCode = core.waitForExit(120s);
    CheckResult result;
    result.output = core.output().toStdString();
    // Both signs are required: an exit code of 0 without the confirming line counts as a refusal.
    result.accepted = exitCode == 0 && result.output.find("Configuration OK") != std::string::npos;
    return result;
}

// Returns without waiting for the core to listen, so a caller that connects must wait for its port
// first.
std::unique_ptr<ChildProcess> start(const std::string& configuration) {
    return std::make_unique<ChildProcess>(
        executable, QStringList{QStringLiteral("-config"), QStringLiteral("stdin:")},
        QByteArray::fromStdString(configuration), coreEnvironment());
}

std::unique_ptr<ChildProcess> startVmessServer(std::uint16_t port, const std::string& userId,
                                               const Json& stream) {
    Json inbound{{"listen", "127.0.0.1"},
                 {"port", port},
                 {"protocol", "vmess"},
                 {"settings", {{"clients", Json::array({Json{{"id", userId}, {"alterId", 0}}})}}}};
    // A null stream leaves the key out altogether, and the core then uses its default transport.
    if (!stream.is_null()) {
        inbound["streamSettings"] = stream;
    }
    const Json server{{"log", {{"loglevel", "warning"}}},
                      {"inbounds", Json::array({inbound})},
                      {"outbounds", Json::array({Json{{"protocol", "freedom"}}})}};
    return start(server.dump());
}

}  // namespace V2RayCore
