// Measurements through the core host with a loopback VMess server, one at a time and ten at
// once, and a best-server search over 20 loopback servers through the speed tester; read them
// next to bench_core_host's BM_CoreStartUp. Each repetition is one run; read the median.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <optional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "core/network/tcp_connect.h"
#include "core/repository/dao/domain_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database.h"
#include "core/repository/shared_preferences.h"
#include "feature/speed_tester/speed_tester_notifier.h"
#include "platform/core_host/core_host.h"
#include "platform/core_host/core_process.h"
#include "platform/core_host/core_programs.h"
#include "platform/core_host/loopback_ports.h"
#include "platform/fake/fake_data_protection.h"
#include "shared_channel/core_access.h"
#include "shared_channel/web_socket_client.h"
#include "support/bench_event_loop.h"

namespace {

using namespace BenchSupport;

// Sets the number of inbounds, of stored servers and of search iterations together. The largest
// argument of BM_Measurements must not exceed it, as each measurement takes its own server.
constexpr int serverCount = 20;

// One v2ray process with a VMess inbound on each port, the host, its socket client, a database
// with one stored server per port and the check site, and a speed tester over all of it.
class Loopback final {
public:
    // The order matters: the ports are taken first because the server configuration lists them,
    // the host is initialised before the client connects to it, and the tester comes last because
    // it is given all the others. A failure does not stop the construction but clears m_ready, so
    // callers must ask ready() before they measure.
    Loopback() : m_programs(CorePrograms::locate()) {
        Json inbounds = Json::array();
        for (int i = 0; i < serverCount; ++i) {
            const int port = m_ports.take().value();
            m_serverPorts.push_back(port);
            inbounds.push_back(
                {{"listen", "127.0.0.1"},
                 {"port", port},
                 {"protocol", "vmess"},
                 {"settings", {{"clients", {{{"id", vmessUserId}, {"alterId", 0}}}}}}});
        }
        const Json server{{"log", {{"loglevel", "none"}}},
                          {"inbounds", inbounds},
                          {"outbounds", Json::array({{{"protocol", "freedom"}}})}};
        m_server.emplace(CoreProcess::Launch{m_programs.core, m_directory.path(), {}});
        // Only the last port is tried, again and again with 100 ms per attempt, until it accepts.
        // If start() fails, the wait is skipped.
        m_ready = await(m_server->start(server.dump())).value_or(false) && pumpUntil([&] {
                      return await(TcpConnect::opens("127.0.0.1",
                                                     std::uint16_t(m_serverPorts.back()), 100ms))
                          .value_or(false);
                  });

        // The host gets the token and the client gets an address from the same object, so the two
        // belong together.
        const auto access = CoreAccess::generate();
        m_host = std::make_shared<CoreHost>(CoreHostOptions{.token = access.token,
                                                            .coreProgram = m_programs.core,
                                                            .defaultMeasurementUrl = m_web.url()});
        const int socketPort = m_ports.take().value();
        // Released at once: only a free number is wanted, and the host opens the port itself.
        m_ports.release(socketPort);
        await(m_host->invoke("initializeCore", {{"port", std::to_string(socketPort)},
                                                {"directory", m_directory.path().toStdString()},
                                                {"environment", "benchmark"}}));
        m_client =
            std::make_shared<WebSocketClient>(access.clientAddress(socketPort), Clock::system());
        m_client->open();
        // With m_ready already false the right side is not evaluated, so a server that failed to
        // start does not cost a second wait.
        m_ready =
            m_ready && pumpUntil([&] {
                return m_client->connectionState() == WebSocketClient::ConnectionState::connected;
            });

        // The file lies in the temporary directory, so each Loopback starts with a database of its
        // own.
        const auto file = std::filesystem::path(m_directory.path().toStdString()) / "bench.sqlite";
        m_database = std::make_shared<Database>(
            Database::Options{.locateFile = [file] { return file; }, .key = "bench-key"});
        // Whatever check sites the new database holds are removed first, so that the loopback page
        // added next is the only one and the timing does not depend on outside servers.
        m_database->execute("DELETE FROM domains", {}, {"domains"});
        m_database->domainDao().upsert(Domain{.domainName = m_web.url(), .preliminary = true});
        for (int i = 0; i < serverCount; ++i) {
            // Server i gets the i-th port both in its own field and in its specification, and the
            // id "server-i", by which server() finds it again.
            m_database->vpnDao().upsert(Vpn{.ip = "127.0.0.1",
                                            .port = m_serverPorts[std::size_t(i)],
                                            .config = specification(m_serverPorts[std::size_t(i)]),
                                            .id = "server-" + std::to_string(i),
                                            .protocol = VPNProtocol::vmess,
                                            .isPublic = false});
        }
        m_preferences = std::make_shared<SharedPreferencesRepository>(
            SharedPreferences::open(SharedPreferences::filePathIn(m_directory.path())),
            std::make_shared<FakeDataProtection>());
        // Minimum and maximum are equal, so the iteration setting leaves no room for a longer or
        // shorter search from run to run.
        const SettingsState settings =
            SettingsState().copyWith({.httpGetTimeout = 5,
                                      .minimumIterationForSpeedTester = serverCount,
                                      .maximumIterationForSpeedTester = serverCount});
        // The callbacks below capture this copy of the shared pointer and not `this`, so they keep
        // the socket client alive for as long as the tester holds them.
        auto client = m_client;
        tester = std::make_shared<SpeedTesterNotifier>(SpeedTesterNotifier::Dependencies{
            .database = m_database,
            .preferences = m_preferences,
            .settings = [settings] { return settings; },
            .channel = m_host,
            .geoData = std::make_shared<GeoDatRepository>(
                m_database, [path = m_directory.path().toStdString()] { return path; }),
            .listenToResponseCommand =
                [client](std::function<void(const ResponseCommand&)> listener) {
                    return client->listenToResponseCommand(std::move(listener));
                },
            .sendVariable = [client](const Json& variable) { client->sendMessage(variable); },
            .listenToVariables =
                [client](std::function<void(const Variable&)> listener) {
                    return client->listenToVariables(std::move(listener));
                },
        });
    }

    // The constructor always fills m_server, even when the start fails, so it can be dereferenced
    // here. Waiting for stop() ends the server process before the members go.
    ~Loopback() { await(m_server->stop()); }

    bool ready() const { return m_ready; }
    // Reads the stored row back, so a measurement uses the server as the database returns it. `i`
    // must be from 0 to serverCount - 1; for another id there is no row and value() throws.
    Vpn server(int i) const {
        return m_database->vpnDao().watchVpn("server-" + std::to_string(i)).fetch().value();
    }
    const std::string url() const { return m_web.url(); }

    std::shared_ptr<SpeedTesterNotifier> tester;

private:
    // Port and alterId are strings in this form, while the inbound configuration above has them as
    // numbers. The user id is the one the inbounds accept.
    static std::string specification(int port) {
        return Json{{"protocol", "vmess"}, {"address", "127.0.0.1"}, {"port", std::to_string(port)},
                    {"id", vmessUserId},   {"alterId", "0"},         {"network", "tcp"}}
            .dump();
    }

    QTemporaryDir m_directory;
    CorePrograms m_programs;
    LoopbackPorts m_ports;
    WebServer m_web;
    std::vector<int> m_serverPorts;
    // Optional because the process is constructed in the constructor body, once the ports are
    // known.
    std::optional<CoreProcess> m_server;
    bool m_ready = false;
    std::shared_ptr<CoreHost> m_host;
    std::shared_ptr<WebSocketClient> m_client;
    std::shared_ptr<Database> m_database;
    std::shared_ptr<SharedPreferencesRepository> m_preferences;
};

// state.range(0) measurements at once, each through its own server; the time until all answered.
void BM_Measurements(benchmark::State& state) {
    // Built outside the loop and so not timed, but anew for each repetition, with its own
    // processes, ports and database.
    Loopback loopback;
    if (!loopback.ready()) {
        state.SkipWithError("the loopback servers did not start");
        return;
    }
    const int concurrent = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        int answered = 0;
        int passed = 0;
        for (int i = 0; i < concurrent; ++i) {
            // The coroutine takes what it needs as parameters and captures nothing: the lambda
            // object is gone after this statement, while parameters live in the coroutine frame
            // across the co_await. Each call returns at its first suspension, so all measurements
            // are under way before the wait below.
            [](std::shared_ptr<SpeedTesterNotifier> tester, Vpn vpn, std::string url, int& done,
               int& ok) -> QCoro::Task<void> {
                auto measuring = tester->hostDomainReachability(url, 0, 0, 5, vpn);
                const MeasurementResult result = co_await std::move(measuring);
                // `ok` is updated before `done`, so once all have answered, the count of passed
                // ones is final too. With ten measurements and one delay of 0, answered is 10 and
                // passed 9, and the run is marked as failed.
                ok += result.delay > 0 ? 1 : 0;
                ++done;
            }(loopback.tester, loopback.server(i), loopback.url(), answered, passed);
        }
        if (!pumpUntil([&] { return answered == concurrent; }) || passed != concurrent) {
            state.SkipWithError("a measurement failed");
            break;
        }
        // This is the time until the slowest of them answered, not a sum or an average.
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
        pumpUntil([] { return false; }, 100ms);  // let the temporary cores end
    }
    // kIsRate divides the count by the measured time: 10 measurements in 0.5 s are shown as 20 per
    // second.
    state.counters["per_second"] = benchmark::Counter(
        double(concurrent) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// The run with 1 is the baseline for the run with 10: its time shows what measuring side by side
// costs or saves.
BENCHMARK(BM_Measurements)
    ->Arg(1)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ComputeStatistics("min", BenchSupport::minimum)
    ->ReportAggregatesOnly(true);

// A best-server search by hand over the 20 servers: each is connected, measured and stored.
void BM_SearchOverTwentyServers(benchmark::State& state) {
    Loopback loopback;
    if (!loopback.ready()) {
        state.SkipWithError("the loopback servers did not start");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        const bool done = await(loopback.tester->findBestServers(true, false));
        const auto& found = loopback.tester->state().bestVPNServers;
        // A search that ends early or leaves servers out would look fast, so the time counts only
        // if all 20 are in the result.
        if (!done || !found || found->size() != std::size_t(serverCount)) {
            state.SkipWithError("the search did not find every server");
            break;
        }
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
    }
}
// Each repetition sets up its own Loopback and runs one whole search, so five searches make up the
// median.
BENCHMARK(BM_SearchOverTwentyServers)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", BenchSupport::minimum)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Must exist before the first Loopback, whose processes and sockets need the Qt event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
