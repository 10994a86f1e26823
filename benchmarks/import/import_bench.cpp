// Pasting 10,000 share links with IP addresses into an empty database, end to end through the
// add-server notifier, next to a baseline in the same run: the same links extracted and parsed
// (with the core's check) and the same rows inserted with raw prepared SQLCipher statements. The
// location service fails at once, as the import's probe then skips it for every link.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/errors/errors.h"
#include "core/repository/database.h"
#include "core/utils/share_link/own_link_codec.h"
#include "feature/add_server/add_server_notifier.h"
#include "feature/add_server/import_text.h"
#include "feature/add_server/link_importer.h"
#include "support/bench_database.h"
#include "support/bench_import.h"
#include "support/bench_statistics.h"

namespace {

constexpr int linkCount = 10'000;

const std::string& pasted() {
    static const std::string text = [] {
        std::string links;
        for (int i = 0; i < linkCount; ++i) {
            links +=
                "vless://7f3c1c5e-1d2b-4c3a-9e8f-0a1b2c3d4e5f@10." + std::to_string(i / 65536) +
                "." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256) +
                ":443?encryption=none&security=tls&sni=example.com&type=ws&path=%2Fws#server-" +
                std::to_string(i) + "\n";
        }
        return links;
    }();
    return text;
}

// SQLITE_TRANSIENT makes SQLite copy the text during the call, so the string may change or go away
// afterwards.
void bindText(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The rows the import writes, built by hand from the parsed links.
struct RawRow {
    std::string ip;
    std::int64_t port;
    std::string config;
    std::string url;
    std::string remark;
    std::string protocol;
};

// Does the import's text work without its notifier: it decodes the paste, splits it into links and
// turns each into the values of one row. Kept out of line so that it stays a separate call beside
// rawInsert.
[[gnu::noinline]] std::vector<RawRow> parseAll(const std::string& text, const OwnLinkCodec& codec) {
    std::vector<RawRow> rows;
    for (const std::string& link : ImportText::links(ImportText::decodePasted(text))) {
        VpnConfig config = ImportText::parseLink(link, codec);
        config.prepareOutbound();
        // A bulk import stores its servers as private ones.
        SpecificationMap specification = config.vpnSpecification();
        // Has to be set before the specification is turned into JSON below, or the stored config
        // would lack the flag.
        specification.set("private", "true");
        // The port arrives as text and is stored as a number; std::stoll throws on text without
        // one, which these links, all with 443, do not contain. A link without a remark gets an
        // empty text.
        rows.push_back(RawRow{
            config.address(), std::stoll(config.port()), specification.toJsonText(), link,
            config.remark().value_or(std::string()), std::string(enumName(config.protocol()))});
    }
    return rows;
}

// Takes the time in seconds. The creation date is stored as given and the update date in
// milliseconds, so 1,700,000,000 becomes 1,700,000,000,000 for the latter.
[[gnu::noinline]] void rawInsert(sqlite3* db, const std::vector<RawRow>& rows, std::int64_t now) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    // SQLite makes the id itself: random blobs of 4, 2, 2, 2 and 6 bytes, written in lower-case
    // hex, give groups of 8, 4, 4, 4 and 12 digits. The eight placeholders are what differs by
    // link or time; the rest is constant, with public at 0 to agree with the private flag in the
    // config.
    sqlite3_prepare_v2(db,
                       "INSERT OR REPLACE INTO \"vpns\" (\"id\", \"ip\", \"port\", \"country\", "
                       "\"city\", \"config\", \"create_date\", \"url\", \"owner\", \"remark\", "
                       "\"protocol\", \"public\", \"subscription\", \"update_date\") VALUES "
                       "(lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-' || "
                       "hex(randomblob(2)) || '-' || hex(randomblob(2)) || '-' || "
                       "hex(randomblob(6))), ?, ?, '', '', ?, ?, ?, 'me', ?, ?, 0, "
                       "'0b9e6a52-3f1d-4c8e-9a7b-5d2c1e0f4a63', ?)",
                       -1, &s, nullptr);
    for (const RawRow& row : rows) {
        bindText(s, 1, row.ip);
        sqlite3_bind_int64(s, 2, row.port);
        bindText(s, 3, row.config);
        sqlite3_bind_int64(s, 4, now);
        bindText(s, 5, row.url);
        bindText(s, 6, row.remark);
        bindText(s, 7, row.protocol);
        sqlite3_bind_int64(s, 8, now * 1000);
        // The message is printed first, because the abort ends the process and the connection's
        // error text with it.
        if (sqlite3_step(s) != SQLITE_DONE) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
            std::abort();
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

}  // namespace

// The counter process_cpu_ms: the processor time of every thread of the run, per iteration.
static void BM_PasteThroughAddServerNotifier(benchmark::State& state) {
    const auto codec = std::make_shared<OwnLinkCodec>("BenchLinkKey-0123456789abcdefghij");
    double processCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchSupport::DatabaseFolder folder;
        auto importer = BenchSupport::makeImporter(folder, codec);
        AddServerNotifier notifier(importer);
        notifier.setUrl(pasted());
        state.ResumeTiming();
        // Read after the setup and again right after the wait, so the difference leaves out
        // opening the database and handing over the text.
        const double cpuBefore = BenchSupport::processCpuMilliseconds();
        const std::size_t stored = BenchSupport::submitAndWait(notifier);
        processCpu += BenchSupport::processCpuMilliseconds() - cpuBefore;
        state.PauseTiming();
        // An import that lost links would have done less work and look faster, so the run is
        // marked as failed instead.
        if (stored != linkCount) {
            state.SkipWithError("not every link was stored");
        }
        importer.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // The sum covers all iterations; kAvgIterations divides it by their number when the result is
    // reported.
    state.counters["process_cpu_ms"] =
        benchmark::Counter(processCpu, benchmark::Counter::kAvgIterations);
}
// Wall-clock time is used because the processor time of the main thread alone would miss work done
// on other threads. The minimum is taken over repetitions, so it needs more than one to say
// anything.
BENCHMARK(BM_PasteThroughAddServerNotifier)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseRealTime()
    ->ComputeStatistics("min", BenchSupport::minimum);

static void BM_ParseAndRawInsert(benchmark::State& state) {
    const OwnLinkCodec codec("BenchLinkKey-0123456789abcdefghij");
    double processCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchSupport::DatabaseFolder folder;
        sqlite3* db = BenchSupport::openRawDatabase(folder.file());
        state.ResumeTiming();
        const double cpuBefore = BenchSupport::processCpuMilliseconds();
        const auto rows = parseAll(pasted(), codec);
        // A fixed time keeps the rows the same from run to run, apart from their random ids.
        rawInsert(db, rows, 1'700'000'000);
        processCpu += BenchSupport::processCpuMilliseconds() - cpuBefore;
        state.PauseTiming();
        sqlite3_close_v2(db);
        state.ResumeTiming();
    }
    state.counters["process_cpu_ms"] =
        benchmark::Counter(processCpu, benchmark::Counter::kAvgIterations);
}
// The same settings as for the notifier's run, so that the two results can be compared directly.
BENCHMARK(BM_ParseAndRawInsert)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseRealTime()
    ->ComputeStatistics("min", BenchSupport::minimum);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
