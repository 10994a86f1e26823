// Cost of a log call on the hot paths: dropped below the root level, and delivered to a listener.
#include <benchmark/benchmark.h>

#include "base/logging/logger.h"

static void BM_DroppedRecord(benchmark::State& state) {
    Logger::setRootLevel(LogLevel::Info);
    auto& log = Logger::get("Bench");
    for (auto _ : state) {
        log.fine("dropped message");
    }
}
BENCHMARK(BM_DroppedRecord);

static void BM_DeliveredRecord(benchmark::State& state) {
    Logger::setRootLevel(LogLevel::All);
    std::size_t bytes = 0;
    auto subscription =
        Logger::listenToRecords([&](const LogRecord& r) { bytes += r.message.size(); });
    auto& log = Logger::get("Bench");
    for (auto _ : state) {
        log.fine("delivered message of ordinary length");
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_DeliveredRecord);

BENCHMARK_MAIN();
