// The servers tab over 10,000 stored servers: building it (its three queries, the sections and
// the first frame of the window; run alone, it needs --benchmark_min_time=3, as its first run
// then fills the database) and one keystroke in its search field (the sections again and
// the other list's rows), each goal one 16 ms frame. The sections alone are measured beside the
// widget, so a slow result shows whether the data or the drawing costs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database.h"
#include "feature/home/servers/servers_tab_sections.h"
#include "feature/home/servers/ui/server_list_model.h"
#include "feature/home/servers/ui/server_list_view.h"
#include "feature/home/servers/ui/servers_tab.h"
#include "l10n/display_format.h"
#include "support/bench_database.h"
#include "support/bench_servers.h"

namespace {

constexpr int serverCount = 10'000;
const std::string client = "me";
// 10,000 reachable servers of others and 10 own ones.
std::unique_ptr<Database> filledDatabase(const std::filesystem::path& file) {
    auto db = BenchSupport::openDatabase(file);
    BenchSupport::storeServers(*db, serverCount, 10, client);
    return db;
}

struct Fixture {
    BenchSupport::DatabaseFolder folder;
    std::shared_ptr<Database> database = filledDatabase(folder.file());
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

ServersTab::Context context() {
    return {.database = fixture().database, .clientId = client, .clock = &Clock::system()};
}

void settle(ServersTab& tab) {
    while (tab.otherList()->serverModel()->rowCount() == 0) {
        QApplication::processEvents();
    }
}

// The three queries and the sections, without a window.
void BM_ServersTabSections(benchmark::State& state) {
    auto& servers = fixture().database->vpnDao();
    for (auto _ : state) {
        ServersTabSections::Lists lists{
            std::make_shared<const std::vector<VpnWithStatus>>(
                servers.watchActiveVpnsWithStatus(client, ServersTabSections::allLimit, false)
                    .fetch()),
            std::make_shared<const std::vector<VpnWithStatus>>(
                servers.watchActiveVpnsWithYourDownloadSpeed(ServersTabSections::fastLimit)
                    .fetch()),
            std::make_shared<const std::vector<VpnWithStatus>>(
                servers.watchYourVpnsWithStatus(client, {.limit = ServersTabSections::ownLimit})
                    .fetch())};
        auto sections =
            ServersTabSections::build(std::move(lists), {}, false, DisplayFormat::of("en"));
        benchmark::DoNotOptimize(sections.other.size());
    }
}
BENCHMARK(BM_ServersTabSections)->Unit(benchmark::kMillisecond);

// Each of the three queries alone: 0 the other servers (without their specifications, as the tab
// reads them), 1 the measured ones, 2 the own ones; 3 the other servers with their specifications.
void BM_ServersTabQuery(benchmark::State& state) {
    auto& servers = fixture().database->vpnDao();
    const auto query = [&] {
        switch (state.range(0)) {
            case 0:
                return servers.watchActiveVpnsWithStatus(client, ServersTabSections::allLimit,
                                                         false);
            case 1:
                return servers.watchActiveVpnsWithYourDownloadSpeed(ServersTabSections::fastLimit);
            case 3:
                return servers.watchActiveVpnsWithStatus(client, ServersTabSections::allLimit);
            default:
                return servers.watchYourVpnsWithStatus(client,
                                                       {.limit = ServersTabSections::ownLimit});
        }
    }();
    for (auto _ : state) {
        benchmark::DoNotOptimize(query.fetch().size());
    }
}
BENCHMARK(BM_ServersTabQuery)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The tab made, its queries answered and its first frame drawn in an 800 × 700 window; the
// counters split the time (ms) into making the widgets, the lists' arrival and the frame.
void BM_ServersTabBuild(benchmark::State& state) {
    double making = 0;
    double lists = 0;
    double frame = 0;
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        ServersTab tab(context());
        tab.resize(800, 700);
        making += double(elapsed.nsecsElapsed()) / 1e6;
        elapsed.restart();
        settle(tab);
        lists += double(elapsed.nsecsElapsed()) / 1e6;
        elapsed.restart();
        benchmark::DoNotOptimize(tab.grab());
        frame += double(elapsed.nsecsElapsed()) / 1e6;
    }
    const auto perRun = [&](double total) {
        return benchmark::Counter(total / double(state.iterations()));
    };
    state.counters["make_ms"] = perRun(making);
    state.counters["lists_ms"] = perRun(lists);
    state.counters["frame_ms"] = perRun(frame);
}
BENCHMARK(BM_ServersTabBuild)->Unit(benchmark::kMillisecond);

// One letter more or less in the search field: the sections and the other list again, and the
// frame drawn.
void BM_ServersTabSearchKeystroke(benchmark::State& state) {
    ServersTab tab(context());
    tab.resize(800, 700);
    settle(tab);
    const QString terms[] = {QStringLiteral("ger"), QStringLiteral("germ")};
    int i = 0;
    for (auto _ : state) {
        tab.searchField()->setText(terms[i++ % 2]);
        benchmark::DoNotOptimize(tab.grab());
    }
}
BENCHMARK(BM_ServersTabSearchKeystroke)->Unit(benchmark::kMillisecond);

// The sections alone for one keystroke, over the capped list.
void BM_ServersTabSectionsSearch(benchmark::State& state) {
    auto& servers = fixture().database->vpnDao();
    const ServersTabSections::Lists lists{
        std::make_shared<const std::vector<VpnWithStatus>>(
            servers.watchActiveVpnsWithStatus(client, ServersTabSections::allLimit, false).fetch()),
        nullptr, nullptr};
    const QString terms[] = {QStringLiteral("ger"), QStringLiteral("germ")};
    int i = 0;
    for (auto _ : state) {
        auto sections =
            ServersTabSections::build(lists, terms[i++ % 2], false, DisplayFormat::of("en"));
        benchmark::DoNotOptimize(sections.other.size());
    }
}
BENCHMARK(BM_ServersTabSectionsSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
