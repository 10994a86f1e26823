// The time of one delay measurement through the core host (a temporary core is started, a page
// of a loopback web server is fetched through a loopback VMess server, the result comes back over
// the web socket), next to the core's own start-up time (start until its SOCKS inbound accepts).
// Each repetition is one round trip; the median is the figure to read.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "platform/core_host/core_host.h"
#include "platform/core_host/core_programs.h"
#include "platform/core_host/loopback_ports.h"
#include "shared_channel/core_access.h"
#include "shared_channel/web_socket_client.h"
#include "support/bench_event_loop.h"

namespace {

using namespace BenchSupport;

// The port is pasted in without quotes, as a JSON number, and the user id inside quotes.
Json vmessClient(int serverPort) {
    return Json::parse(
        R"({"log":{"loglevel":"none"},"inbounds":[{"listen":"127.0.0.1","port":10810,"protocol":"socks"}],)"
        R"("outbounds":[{"tag":"proxy","protocol":"vmess","settings":{"vnext":[{"address":"127.0.0.1","port":)" +
        std::to_string(serverPort) + R"(,"users":[{"id":")" + vmessUserId +
        R"(","alterId":0}]}]}},{"tag":"direct","protocol":"freedom"}]})");
}

// The clock runs from the call of start() until the inbound accepts. Taking the port, constructing
// the process object and stopping the core are left out, which is why the time is set by hand.
void BM_CoreStartUp(benchmark::State& state) {
    QTemporaryDir directory;
    LoopbackPorts ports;
    const auto program = CorePrograms::locate().core;
    for (auto _ : state) {
        const int port = ports.take().value();
        CoreProcess core(CoreProcess::Launch{program, directory.path(), {}});
        QElapsedTimer elapsed;
        elapsed.start();
        // The inbound is tried only if start() answered true; no answer at all counts as a failure
        // through value_or(false).
        if (!await(core.start(vmessServer(port))).value_or(false) || !awaitInbound(port)) {
            state.SkipWithError("the core did not start");
            break;
        }
        // The library expects seconds: 250,000,000 ns become 0.25, which is shown as 250 ms.
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
        await([](CoreProcess& c) -> QCoro::Task<bool> {
            co_await c.stop();
            co_return true;
        }(core));
        // Given back only after the core has stopped, so that the port is not handed out again
        // while the core may still hold it.
        ports.release(port);
    }
}
// One iteration per repetition keeps each start a sample of its own; with more, the median would
// be taken over averages.
BENCHMARK(BM_CoreStartUp)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(25)
    ->ComputeStatistics("min", BenchSupport::minimum)
    ->ReportAggregatesOnly(true);

// The server, the host and the socket client are set up before the loop and are not timed. The
// library calls the function anew for each repetition, so each one gets a fresh set.
void BM_MeasurementRoundTrip(benchmark::State& state) {
    QTemporaryDir directory;
    LoopbackPorts ports;
    WebServer web;
    const auto programs = CorePrograms::locate();
    const int serverPort = ports.take().value();
    CoreProcess server(CoreProcess::Launch{programs.core, directory.path(), {}});
    if (!await(server.start(vmessServer(serverPort))).value_or(false) ||
        !awaitInbound(serverPort)) {
        state.SkipWithError("the VMess server did not start");
        return;
    }
    const auto access = CoreAccess::generate();
    CoreHost host(CoreHostOptions{.token = access.token, .coreProgram = programs.core});
    const int socketPort = ports.take().value();
    // The port is taken only to find a free number and released at once, because the host itself
    // has to listen on it.
    ports.release(socketPort);
    await(host.invoke("initializeCore", {{"port", std::to_string(socketPort)},
                                         {"directory", directory.path().toStdString()},
                                         {"environment", "benchmark"}}));
    WebSocketClient client(access.clientAddress(socketPort), Clock::system());
    std::vector<ResponseCommand> responses;
    // Registered before the client opens, so that no answer can arrive without a listener.
    // Responses of other types are dropped.
    auto subscription = client.listenToResponseCommand([&](const ResponseCommand& r) {
        if (r.type == ResponseCommandType::measurement) {
            responses.push_back(r);
        }
    });
    client.open();
    // The result comes back over this socket, so the first measurement waits until it is
    // connected.
    pumpUntil(
        [&] { return client.connectionState() == WebSocketClient::ConnectionState::connected; });

    const std::string configuration = vmessClient(serverPort).dump();
    int id = 0;
    for (auto _ : state) {
        const auto name = std::to_string(++id);
        QElapsedTimer elapsed;
        elapsed.start();
        const auto started = await(host.invoke(
            "measureOutboundDelayAndResponseSize",
            {{"config", configuration}, {"url", web.url()}, {"timeout", "5"}, {"id", name}}));
        // The answer to invoke() tells only that the measurement was started. The result arrives
        // later as a response with the same id, which keeps an answer to another measurement from
        // ending the wait.
        if (!started || !started->toBool() ||
            !pumpUntil([&] { return !responses.empty() && responses.back().id == name; })) {
            state.SkipWithError("the measurement did not answer");
            break;
        }
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
        const auto result = MeasurementResult::fromEncodedString(responses.back().result);
        // An answer can still report a failed fetch: a delay below 1 counts as one and marks the
        // run as an error.
        if (result.delay < 1) {
            state.SkipWithError("the measurement failed");
            break;
        }
        state.counters["fetch_ms"] = double(result.delay);
        // The condition is never true, so this runs the event loop for the full 50 ms. The
        // iteration time is already set, so the pause does not count.
        pumpUntil([] { return false; }, 50ms);  // let the temporary core end
    }
}
BENCHMARK(BM_MeasurementRoundTrip)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(25)
    ->ComputeStatistics("min", BenchSupport::minimum)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Created before any benchmark runs, since processes, sockets and timers of Qt need the
    // application object and its event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
