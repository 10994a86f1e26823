// Pastes into the add-server screen's link field with its paste button, with the longest time the
// event loop went without a turn meanwhile (the window cannot answer during it): 100,000 share
// links imported through the add-server notifier into an empty database, the same through the
// window (the add-server screen's Save, the home screen coming back with its servers tab and its
// live lists, as the user sees an import end), 5,000 links that the parser refuses (one
// crash report of a day's log), and a text over the import's limit, which the field refuses. The
// location service fails at once, as the import's probe then skips it for every link.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "base/async/clock.h"
#include "base/errors/errors.h"
#include "base/text/utf16.h"
#include "core/services/queued_crash_reporter.h"
#include "core/utils/share_link/input_limits.h"
#include "core/utils/share_link/own_link_codec.h"
#include "feature/add_server/add_server_notifier.h"
#include "feature/add_server/link_importer.h"
#include "feature/add_server/ui/add_server_screen.h"
#include "feature/add_server/ui/add_server_url_form.h"
#include "feature/add_server/ui/link_field.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/home/servers/servers_tab_sections.h"
#include "feature/home/servers/ui/server_list_model.h"
#include "feature/home/servers/ui/server_list_view.h"
#include "feature/home/servers/ui/servers_tab.h"
#include "feature/home/ui/home_screen.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "support/bench_database.h"
#include "support/bench_import.h"
#include "support/bench_servers.h"
#include "support/bench_window.h"
#include "support/event_loop_gap.h"
#include "view/components/raised_button.h"
#include "view/snack_bar/snack_bar_host.h"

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

// Trojan links without their security, which the parser refuses.
QString refused(int count) {
    std::string links;
    for (int i = 0; i < count; ++i) {
        links += "trojan://password@10.1." + std::to_string(i / 250) + "." +
                 std::to_string(i % 250) + ":443\n";
    }
    return toQString(links);
}

// Runs the event loop until the condition holds.
void runUntil(const std::function<bool()>& condition) {
    while (!condition()) {
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
}

// Runs the event loop for the time given.
void runFor(std::chrono::milliseconds time) {
    QElapsedTimer elapsed;
    elapsed.start();
    runUntil([&] { return elapsed.elapsed() >= time.count(); });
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

// Through the window over 10,000 servers of others that the free list brought and
// their statuses: the home screen's add button opens the add-server screen, the links are
// pasted into its field and saved, until the home screen is back with the message and the servers
// tab shows the first of the user's new servers; the time after that until the window is idle
// counts for the gap, not for the total. Argument 0: the servers tab was never shown, so the
// import's end makes it; 1: it was shown before and follows the import's writes.
static void BM_Import100kLinksThroughTheWindow(benchmark::State& state) {
    const auto codec = std::make_shared<OwnLinkCodec>("BenchLinkKey-0123456789abcdefghij");
    const QString text = pasted();
    const bool tabShownBefore = state.range(0) == 1;
    qint64 longestGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchSupport::DatabaseFolder folder;
        auto importer = BenchSupport::makeImporter(folder, codec);
        BenchSupport::storeServers(importer->database(), 10'000, 0, "me");
        auto window = std::make_unique<BenchSupport::BenchWindow>(importer, "me");
        const auto tabs = window->container.read(homeTabProvider);
        if (tabShownBefore) {
            tabs->select(HomeTab::servers);
            runUntil([&] { return window->servers != nullptr; });
            runFor(std::chrono::milliseconds(100));
            tabs->select(HomeTab::main);
        }
        window->homeScreen->addButton()->click();
        runUntil([&] { return window->addScreen() != nullptr; });
        AddServerUrlForm* form = window->addScreen()->urlForm();
        QGuiApplication::clipboard()->setText(text);
        form->field()->pasteButton()->click();
        QApplication::processEvents();
        state.ResumeTiming();

        const EventLoopGap gap;
        form->saveButton()->click();
        runUntil([&] {
            return window->showsHome() && !window->snackBar->lastText().isEmpty() &&
                   window->servers &&
                   window->servers->ownList()->model()->rowCount() ==
                       ServersTabSections::ownLimit &&
                   window->servers->ownList()->serverModel()->row(0)->vpn.ip.starts_with("10.");
        });
        state.PauseTiming();
        // What the window still does once all is shown: the screen that went, the freed import.
        runFor(std::chrono::milliseconds(300));
        longestGap = std::max<qint64>(longestGap, gap.longest().count());
        if (window->snackBar->lastText() != InterfaceLanguage::texts().yourVpnAddedSuccessfully()) {
            state.SkipWithError("the import did not say it added the servers");
        }
        window.reset();
        importer.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["longest_gap_ms"] = static_cast<double>(longestGap);
}
BENCHMARK(BM_Import100kLinksThroughTheWindow)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);

static void BM_Paste5000RefusedLinksThroughTheField(benchmark::State& state) {
    const auto codec = std::make_shared<OwnLinkCodec>("BenchLinkKey-0123456789abcdefghij");
    const QString text = refused(5000);
    qint64 longestGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchSupport::DatabaseFolder folder;
        QTemporaryDir reports;
        auto reporter = std::make_shared<QueuedCrashReporter>(reports.path(), Clock::system());
        reporter->addAttachment({QStringLiteral("messages.log"), QStringLiteral("event.attachment"),
                                 [] { return QByteArray(640 * 1024, 'l'); }});
        auto importer = std::make_shared<LinkImporter>(
            LinkImporter::Services{.database = BenchSupport::openDatabase(folder.file()),
                                   .network = std::make_shared<BenchSupport::FailingNetwork>(),
                                   .resolver = std::make_shared<BenchSupport::NoResolver>(),
                                   .codec = codec,
                                   .crashReporter = reporter,
                                   .clientId = "me"});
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
        runUntil([&] { return !reporter->queuedReports().isEmpty(); });
        longestGap = std::max<qint64>(longestGap, gap.longest().count());

        state.PauseTiming();
        if (stored != 0) {
            state.SkipWithError("a refused link was stored");
        }
        importer.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["longest_gap_ms"] = static_cast<double>(longestGap);
}
BENCHMARK(BM_Paste5000RefusedLinksThroughTheField)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(false);

// Over the limit by one character, of one byte (argument 1) or of two bytes in UTF-8 (2).
static void BM_PasteOverTheLimitIsRefused(benchmark::State& state) {
    const auto unitBytes = static_cast<qsizetype>(state.range(0));
    const QString text(static_cast<qsizetype>(InputLimits::pastedTextBytes) / unitBytes + 1,
                       unitBytes == 1 ? QChar(u'a') : QChar(0x00E9));
    LinkField field;
    field.setText(QStringLiteral("vless://kept"));
    QGuiApplication::clipboard()->setText(text);
    QApplication::processEvents();
    qint64 longestGap = 0;
    for (auto _ : state) {
        const EventLoopGap gap;
        field.pasteButton()->click();
        QApplication::processEvents();
        longestGap = std::max<qint64>(longestGap, gap.longest().count());
    }
    if (field.text() != QStringLiteral("vless://kept")) {
        state.SkipWithError("the paste was taken");
    }
    state.counters["longest_gap_ms"] = static_cast<double>(longestGap);
}
BENCHMARK(BM_PasteOverTheLimitIsRefused)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
