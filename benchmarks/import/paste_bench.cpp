// 100,000 share links pasted into the add-server screen's link field with its paste button and
// imported through the add-server notifier into an empty database, with the longest time the
// event loop went without a turn meanwhile (the window cannot answer during it). The location
// service fails at once, as the import's probe then skips it for every link.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <string>

#include "base/errors/errors.h"
#include "base/text/utf16.h"
#include "core/utils/share_link/own_link_codec.h"
#include "feature/add_server/add_server_notifier.h"
#include "feature/add_server/link_importer.h"
#include "feature/add_server/ui/link_field.h"
#include "support/bench_database.h"
#include "support/bench_import.h"
#include "support/event_loop_gap.h"

namespace {

constexpr int linkCount = 100'000;

QString pasted() {
    std::string links;
    for (int i = 0; i < linkCount; ++i) {
        links += "vless://7f3c1c5e-1d2b-4c3a-9e8f-0a1b2c3d4e5f@10." + std::to_string(i / 65536) +
                 "." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256) +
                 ":443?encryption=none&security=tls&sni=example.com&type=ws&path=%2Fws#server-" +
                 std::to_string(i) + "\n";
    }
    return toQString(links);
}

}  // namespace

static void BM_Paste100kLinksThroughTheField(benchmark::State& state) {
    const auto codec = std::make_shared<OwnLinkCodec>("BenchLinkKey-0123456789abcdefghij");
    const QString text = pasted();
    qint64 longestGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchSupport::DatabaseFolder folder;
        auto importer = BenchSupport::makeImporter(folder, codec);
        AddServerNotifier notifier(importer);
        LinkField field;
        QObject::connect(&field, &LinkField::textEdited,
                         [&](const QString& edited) { notifier.setUrl(toStdString(edited)); });
        QGuiApplication::clipboard()->setText(text);
        QApplication::processEvents();
        state.ResumeTiming();

        const EventLoopGap gap;
        field.pasteButton()->click();
        const std::size_t stored = BenchSupport::submitAndWait(notifier);
        longestGap = std::max<qint64>(longestGap, gap.longest().count());

        state.PauseTiming();
        if (stored != linkCount) {
            state.SkipWithError("not every link was stored");
        }
        importer.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["longest_gap_ms"] = static_cast<double>(longestGap);
}
BENCHMARK(BM_Paste100kLinksThroughTheField)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
