// How soon a connection reads lost once its server stops forwarding, with the user's own timing of
// the traffic check: from the first of the user's fetches (one a second, through the local SOCKS
// proxy) that gets nothing back, to the core host's answer "lost". The server has carried the
// user's fetches first; then its upstream link drops every packet or resets every connection (the
// server itself still greets), it is restarted with another user id, or it ends. The window looks
// every 2 s beside this; the README gives the bound of both together.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <chrono>
#include <string>

#include "platform/core_host/core_host.h"
#include "platform/core_host/core_programs.h"
#include "platform/core_host/loopback_ports.h"
#include "shared_channel/core_access.h"
#include "support/bench_event_loop.h"
#include "support/proxy_core/upstream_link.h"
#include "support/proxy_core/user_fetches.h"

namespace {

using namespace BenchSupport;

enum class Failure { drops, refuses, takesAnotherId, ends };

constexpr const char* anotherUserId = "0f6d3b2a-51c4-4e8b-9d27-6a1c0e5f4b93";

// A SOCKS server on 127.0.0.1 at the port that sends everything out directly: the net behind the
// VMess server.
std::string socksServer(int port) {
    return R"({"log":{"loglevel":"none"},"inbounds":[{"listen":"127.0.0.1","port":)" +
           std::to_string(port) +
           R"(,"protocol":"socks","settings":{"auth":"noauth"}}],"outbounds":[{"protocol":"freedom"}]})";
}

// A VMess server for the user id that sends everything out through the SOCKS server at
// `upstreamPort`.
std::string vmessServerThrough(int port, const std::string& userId, int upstreamPort) {
    return R"({"log":{"loglevel":"none"},"inbounds":[{"listen":"127.0.0.1","port":)" +
           std::to_string(port) + R"(,"protocol":"vmess","settings":{"clients":[{"id":")" + userId +
           R"(","alterId":0}]}}],"outbounds":[{"protocol":"socks","settings":{"servers":[)" +
           R"({"address":"127.0.0.1","port":)" + std::to_string(upstreamPort) + "}]}}]}";
}

std::string vmessClient(int serverPort, int socksPort) {
    return R"({"log":{"loglevel":"none"},"inbounds":[{"tag":"socks","listen":"127.0.0.1","port":)" +
           std::to_string(socksPort) +
           R"(,"protocol":"socks","settings":{"auth":"noauth"}}],"outbounds":[{"tag":"proxy",)" +
           R"("protocol":"vmess","settings":{"vnext":[{"address":"127.0.0.1","port":)" +
           std::to_string(serverPort) + R"(,"users":[{"id":")" + vmessUserId +
           R"(","alterId":0}]}]}},{"tag":"direct","protocol":"freedom"}]})";
}

void BM_LostAfterTheServerStopsForwarding(benchmark::State& state, Failure failure) {
    QTemporaryDir directory;
    LoopbackPorts ports;
    WebServer web(QByteArray(3000, 'x'));
    const auto programs = CorePrograms::locate();
    const auto core = [&] { return CoreProcess::Launch{programs.core, directory.path(), {}}; };
    const int upstreamPort = ports.take().value();
    CoreProcess upstream(core());
    if (!await(upstream.start(socksServer(upstreamPort))).value_or(false) ||
        !awaitInbound(upstreamPort)) {
        state.SkipWithError("the upstream SOCKS server did not start");
        return;
    }
    UpstreamLink link(upstreamPort);
    const int serverPort = ports.take().value();
    CoreProcess server(core());
    const auto startServer = [&](const std::string& userId) {
        return await(server.start(vmessServerThrough(serverPort, userId, link.port())))
                   .value_or(false) &&
               awaitInbound(serverPort);
    };

    const auto access = CoreAccess::generate();
    CoreHost host(CoreHostOptions{
        .token = access.token, .coreProgram = programs.core, .defaultMeasurementUrl = web.url()});
    const int socketPort = ports.take().value();
    ports.release(socketPort);
    await(host.invoke("initializeCore", {{"port", std::to_string(socketPort)},
                                         {"directory", directory.path().toStdString()},
                                         {"environment", "benchmark"}}));
    const auto connection = [&] {
        return await(host.invoke("connectedVpn", {})).value_or(QVariant()).toString();
    };
    const int socksPort = ports.take().value();
    const QNetworkProxy proxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"),
                              quint16(socksPort));
    const QUrl page(QString::fromStdString(web.url()));
    const VpnChannel::Arguments start{{"config", vmessClient(serverPort, socksPort)},
                                      {"setting", R"({"mode":"proxy"})"},
                                      {"vpnId", "server-1"},
                                      {"tagBound", "proxy"},
                                      {"autoSwitch", "0"}};

    for (auto _ : state) {
        link.setState(UpstreamLink::State::passing);
        if (!server.isRunning() && !startServer(vmessUserId)) {
            state.SkipWithError("the VMess server did not start");
            break;
        }
        await(host.invoke("startVpn", start));
        if (!pumpUntil([&] { return connection() == QStringLiteral("connected"); }, 60s)) {
            state.SkipWithError("the connection did not come up");
            break;
        }
        {
            const UserFetches carried(proxy, page, 300ms);
            if (!pumpUntil([&] { return carried.cameBack() >= 3; }, 20s)) {
                state.SkipWithError("the server did not carry the first fetches");
                break;
            }
        }
        switch (failure) {
            case Failure::drops:
                link.setState(UpstreamLink::State::dropping);
                break;
            case Failure::refuses:
                link.setState(UpstreamLink::State::refusing);
                break;
            case Failure::takesAnotherId:
                await(server.stop());
                startServer(anotherUserId);
                break;
            case Failure::ends:
                await(server.stop());
                break;
        }
        const UserFetches user(proxy, page, 1s);
        const bool lost = pumpUntil([&] { return connection() == QStringLiteral("lost"); }, 90s);
        const auto lostAt = std::chrono::steady_clock::now();
        pumpUntil([&] { return user.endedBefore(lostAt); }, 20s);
        if (!lost || !user.firstFailureSent()) {
            state.SkipWithError("the connection was not found lost");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(lostAt - *user.firstFailureSent()).count());
        await(host.invoke("stopVpn", {}));
        if (failure == Failure::takesAnotherId) {
            await(server.stop());
        }
    }
}
// Each run is one loss; five of each, with their spread.
void lossRuns(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ComputeStatistics("min", BenchSupport::minimum)
        ->ComputeStatistics("max", BenchSupport::maximum)
        ->ReportAggregatesOnly(true);
}
BENCHMARK_CAPTURE(BM_LostAfterTheServerStopsForwarding, upstream_drops, Failure::drops)
    ->Apply(lossRuns);
BENCHMARK_CAPTURE(BM_LostAfterTheServerStopsForwarding, upstream_resets, Failure::refuses)
    ->Apply(lossRuns);
BENCHMARK_CAPTURE(BM_LostAfterTheServerStopsForwarding, another_user_id, Failure::takesAnotherId)
    ->Apply(lossRuns);
BENCHMARK_CAPTURE(BM_LostAfterTheServerStopsForwarding, server_ends, Failure::ends)
    ->Apply(lossRuns);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
