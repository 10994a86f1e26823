// The connection's two costs the user waits for. The time from start() until the connector's
// state is started, with the real core host and a loopback VMess server, next to the core's own
// start-up time (start until its SOCKS inbound accepts): the difference is what the connector adds,
// mostly the wait for its next 2 s poll. And loadActiveCountryRules with 20 active country rules
// over the whole packaged geo table, which runs before every connection.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

#include "core/app/vpn_connection_status_notifier.h"
#include "core/repository/dao/geo_dat_dao.h"
#include "core/repository/dao/routing_rule_dao.h"
#include "core/repository/database.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_repository.h"
#include "feature/connection/vpn_connector_notifier.h"
#include "feature/geo_data/geo_dat_repository.h"
#include "geo_data_folder.h"
#include "platform/core_host/core_process.h"
#include "platform/core_host/core_programs.h"
#include "platform/fake/fake_data_protection.h"
#include "platform/fake/recording_proxy_manager.h"
#include "platform/platform_factory.h"
#include "shared_channel/core_access.h"
#include "support/bench_database.h"
#include "support/bench_event_loop.h"

namespace {

using namespace BenchSupport;

// Listening on port 0 makes the system choose an unused port. The listener closes on return, so
// the caller can bind the port, but nothing reserves it from then on.
int freePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Wraps a database that someone else owns: the deleter does nothing, so the database must outlive
// each copy of the pointer. Both callers declare it before the objects that receive the pointer,
// and so it is destroyed after them.
std::shared_ptr<Database> unowned(Database& database) {
    return std::shared_ptr<Database>(&database, [](Database*) {});
}

// Each pass launches a new core on a new port. The clock starts after the CoreProcess object is
// built and stops once the inbound accepts, so neither construction nor stop() counts.
void BM_CoreOwnStartUp(benchmark::State& state) {
    QTemporaryDir directory;
    const auto program = CorePrograms::locate().core;
    for (auto _ : state) {
        const int port = freePort();
        CoreProcess core(CoreProcess::Launch{program, directory.path(), {}});
        QElapsedTimer elapsed;
        elapsed.start();
        // A start that yields no result counts as failed, like one that yields false, and the
        // inbound is then not waited for.
        if (!await(core.start(vmessServer(port))).value_or(false) || !awaitInbound(port)) {
            state.SkipWithError("the core did not start");
            break;
        }
        // The library expects seconds: 250,000,000 ns becomes 0.25 and is shown as 250 ms.
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
        await(core.stop());
    }
}
// One pass per repetition makes each start a sample of its own, so the mean, median and deviation
// reported describe ten single starts and not averages of many.
BENCHMARK(BM_CoreOwnStartUp)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// The server core, the channel and the connector are set up once per repetition, outside the
// measured time. Only the span from connector.start() to the started state is reported.
void BM_StartUntilStarted(benchmark::State& state) {
    QTemporaryDir directory;
    const auto program = CorePrograms::locate().core;
    const int serverPort = freePort();
    CoreProcess server(CoreProcess::Launch{program, directory.path(), {}});
    if (!await(server.start(vmessServer(serverPort))).value_or(false) ||
        !awaitInbound(serverPort)) {
        state.SkipWithError("the VMess server did not start");
        return;
    }
    const auto access = CoreAccess::generate();
    std::shared_ptr<VpnChannel> channel = PlatformFactory::createVpnChannel(access, {});
    await(channel->invoke("initializeCore", {{"port", std::to_string(freePort())},
                                             {"directory", directory.path().toStdString()},
                                             {"environment", "benchmark"}}));
    const auto database =
        openDatabase(directory.filePath(QStringLiteral("bench.sqlite")).toStdString());
    const auto preferences = std::make_shared<SharedPreferencesRepository>(
        SharedPreferences::open(SharedPreferences::filePathIn(directory.path())),
        std::make_shared<FakeDataProtection>());
    // The system proxy and the data protection are fakes, and variables and events go to callbacks
    // that drop them, while the channel comes from the real platform factory.
    VpnConnectorNotifier connector(VpnConnectorNotifier::Dependencies{
        .channel = channel,
        .preferences = preferences,
        .connectionStatus = std::make_shared<VpnConnectionStatusNotifier>(),
        .geoData = std::make_shared<GeoDatRepository>(
            unowned(*database), [&directory] { return directory.path().toStdString(); }),
        .systemProxy = std::make_shared<RecordingProxyManager>(),
        .sendVariable = [](const Json&) {},
        .trackEvent = [](Json) {},
    });
    // The condition is never true, so this runs the event loop for the full 100 ms and lets work
    // queued during the set-up finish before the first measurement.
    pumpUntil([] { return false; }, 100ms);

    // The port appears both in the field and in the JSON text, and both must name the port on
    // which the server core above listens. The user id must likewise be one that vmessServer()
    // accepts.
    const Vpn vpn{.ip = "127.0.0.1",
                  .port = serverPort,
                  .config = R"({"protocol":"vmess","address":"127.0.0.1","port":")" +
                            std::to_string(serverPort) + R"(","id":")" + vmessUserId +
                            R"(","alterId":"0","network":"tcp"})",
                  .id = std::string("bench"),
                  .protocol = VPNProtocol::vmess};
    for (auto _ : state) {
        // New proxy ports for each pass, so a start does not depend on the previous connection
        // having released its ports.
        const SettingsState settings =
            SettingsState().copyWith({.socksProxyPort = std::to_string(freePort()),
                                      .httpProxyPort = std::to_string(freePort()),
                                      .mode = ConnectionMode::proxy});
        QElapsedTimer elapsed;
        elapsed.start();
        await(connector.start(CurrentVpnState{.vpn = vpn}, settings));
        // The end of start() is not yet the end of the measurement: the event loop goes on running
        // until the connector itself reports started, and that wait is counted.
        if (!pumpUntil([&] { return connector.state().state == VpnState::started; })) {
            state.SkipWithError("the connection did not start");
            break;
        }
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
        // Stopped after the time is taken, so the next pass begins without a connection and the
        // stop is not counted.
        await(connector.stop());
    }
}
BENCHMARK(BM_StartUntilStarted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// Import and rule set-up happen once, before the loop, so only the loading of the rules is timed.
void BM_LoadActiveCountryRules(benchmark::State& state) {
    QTemporaryDir directory;
    const auto database =
        openDatabase(directory.filePath(QStringLiteral("bench.sqlite")).toStdString());
    GeoDatRepository repository(unowned(*database), [] { return std::string(); });
    const std::string packaged = SKARNELIO_GEO_DATA_DIR;
    await(repository.importFromGeoFiles(packaged + "/geoip.dat", packaged + "/geosite.dat"));
    const auto categories = database->geoDatDao().watchSummary(GeoType::ip, "").fetch();
    for (std::size_t i = 0; i < 20 && i < categories.size(); ++i) {
        // Steps of 7 spread the rules over the list instead of taking its first 20 entries; with
        // 150 categories they are 0, 7, 14 and so on up to 133. Beyond the end the index wraps
        // round: with 100 categories, i = 15 gives 105 % 100 = 5.
        database->routingRuleDao().upsert(RoutingRule{
            .type = RuleType::countryBypass, .value = categories[i * 7 % categories.size()].id});
    }
    for (auto _ : state) {
        const auto rules = await(repository.loadActiveCountryRules());
        // Requires 20 different ids, so a table with fewer categories, or a wrapped index that
        // picks one twice, ends in an error instead of a time for less work.
        if (!rules || rules->geoDatsById.size() != 20) {
            state.SkipWithError("the rules did not load");
            break;
        }
        benchmark::DoNotOptimize(rules);
    }
    // Counts the IP categories only, as the summary above asks for that type; it shows which table
    // size the time belongs to.
    state.counters["categories"] = double(categories.size());
}
BENCHMARK(BM_LoadActiveCountryRules)->Unit(benchmark::kMicrosecond);

}  // namespace

// The application object comes first because the benchmarks wait by running Qt's event loop, which
// needs it.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
