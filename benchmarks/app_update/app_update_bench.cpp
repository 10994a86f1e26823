// The update's content drawn for the first time in an 800 × 700 window, with release notes of
// 5 MB without a place to break (the label lays out only the start it shows) and, beside it, with
// notes of one line.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>

#include "feature/app_update/ui/app_update_widget.h"
#include "platform/fake/fake_url_opener.h"

static void BM_UpdateContentFirstDrawn(benchmark::State& state) {
    const AppUpdaterState update{.newUpdate = true,
                                 .directLink = "https://dl.example/l",
                                 .version = "2.0.0",
                                 .description = std::string(state.range(0), 'n')};
    FakeUrlOpener opener;
    for (auto _ : state) {
        QWidget window;
        window.resize(800, 700);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new AppUpdateWidget(update, opener));
        window.show();
        benchmark::DoNotOptimize(window.grab());
        state.PauseTiming();
        window.close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UpdateContentFirstDrawn)
    ->Arg(12)
    ->Arg(5'000'000)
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
