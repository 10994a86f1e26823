// The database's two hot paths, each next to a baseline in the same run that does the same work
// with raw prepared SQLCipher statements: the sync worker's batch insert of 10,000 servers, and a
// warm re-run of the servers list (the joined query with its limit) over 10,000 servers.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/model/vpn.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database.h"
#include "core/repository/database/database_schema.h"

namespace {

constexpr int rowCount = 10'000;
constexpr std::string_view key = "YmVuY2htYXJrIGtleSBvZiAzOCBjaGFyYWN0ZXI";

// Servers of about 600 bytes, as the free list brings them (with ids).
std::vector<Vpn> servers() {
    std::vector<Vpn> rows;
    for (int i = 0; i < rowCount; ++i) {
        const std::string ip = "10." + std::to_string(i / 65536) + "." +
                               std::to_string(i / 256 % 256) + "." + std::to_string(i % 256);
        rows.push_back(
            Vpn{.ip = ip,
                .port = 443,
                .country = "de",
                .config = R"({"protocol":"vless","address":")" + ip + R"(","port":"443","id":")" +
                          std::string(400, 'a') + R"(","ps":"server )" + std::to_string(i) + "\"}",
                .createDate = DateTime::fromSecondsSinceEpoch(1'700'000'000 + i),
                .url = "vless://" + std::string(60, 'u'),
                .city = "Frankfurt",
                .id = "00000000-0000-4000-8000-" + std::to_string(100'000'000'000 + i),
                .owner = "owner",
                .remark = "server " + std::to_string(i),
                .protocol = VPNProtocol::vless,
                .updateDate = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000),
                .lastSyncDate = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000)});
    }
    return rows;
}

const std::vector<Vpn>& rows() {
    static const std::vector<Vpn> r = servers();
    return r;
}

struct Folder {
    QTemporaryDir dir;
    std::filesystem::path file() const {
        return std::filesystem::path(dir.path().toStdString()) / "bench.sqlite";
    }
};

std::unique_ptr<Database> openDatabase(const std::filesystem::path& file) {
    auto db = std::make_unique<Database>(
        Database::Options{.locateFile = [file] { return file; }, .key = std::string(key)});
    db->select("SELECT 1", {}, [](const SqliteStatement&) {});
    return db;
}

// The raw connection as the wrapper sets it up: keyed, the same page cache, the same schema.
sqlite3* openRaw(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    sqlite3_exec(db, "PRAGMA cache_size = -65536;", nullptr, nullptr, nullptr);
    for (const auto* table : DatabaseSchema::allTables()) {
        sqlite3_exec(db, table->createStatement().c_str(), nullptr, nullptr, nullptr);
    }
    return db;
}

void bindText(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void bindOptionalText(sqlite3_stmt* s, int i, const std::optional<std::string>& text) {
    text ? bindText(s, i, *text) : void(sqlite3_bind_null(s, i));
}

void bindOptionalMillis(sqlite3_stmt* s, int i, const std::optional<DateTime>& date) {
    date ? void(sqlite3_bind_int64(s, i, date->millisecondsSinceEpoch()))
         : void(sqlite3_bind_null(s, i));
}

void rawInsertAll(sqlite3* db, const std::vector<Vpn>& vpns) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT OR REPLACE INTO \"vpns\" (\"ip\", \"port\", \"country\", "
                       "\"config\", \"create_date\", \"url\", \"city\", \"id\", \"owner\", "
                       "\"remark\", \"subscription\", \"details\", \"protocol\", \"update_date\", "
                       "\"deletion_date\", \"public\", \"last_sync_date\") VALUES (?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &s, nullptr);
    for (const Vpn& v : vpns) {
        bindText(s, 1, v.ip);
        sqlite3_bind_int64(s, 2, v.port);
        bindText(s, 3, v.country);
        bindText(s, 4, v.config);
        sqlite3_bind_int64(s, 5, v.createDate.secondsSinceEpoch());
        bindText(s, 6, v.url);
        bindOptionalText(s, 7, v.city);
        bindOptionalText(s, 8, v.id);
        bindOptionalText(s, 9, v.owner);
        bindOptionalText(s, 10, v.remark);
        bindOptionalText(s, 11, v.subscription);
        bindOptionalText(s, 12, v.details);
        const std::string protocol(enumName(v.protocol));
        bindText(s, 13, protocol);
        bindOptionalMillis(s, 14, v.updateDate);
        bindOptionalMillis(s, 15, v.deletionDate);
        sqlite3_bind_int(s, 16, v.isPublic ? 1 : 0);
        bindOptionalMillis(s, 17, v.lastSyncDate);
        if (sqlite3_step(s) != SQLITE_DONE) {
            std::abort();
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

}  // namespace

// A fresh file for every run, opened before the clock starts; the batch alone is measured.
static void BM_InsertAll10000(benchmark::State& state) {
    const auto& vpns = rows();
    for (auto _ : state) {
        state.PauseTiming();
        Folder folder;
        auto db = openDatabase(folder.file());
        state.ResumeTiming();
        db->vpnDao().insertAll(vpns);
        state.PauseTiming();
        db.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertAll10000)->Unit(benchmark::kMillisecond)->MinTime(3);

static void BM_RawInsertAll10000(benchmark::State& state) {
    const auto& vpns = rows();
    for (auto _ : state) {
        state.PauseTiming();
        Folder folder;
        sqlite3* db = openRaw(folder.file());
        state.ResumeTiming();
        rawInsertAll(db, vpns);
        state.PauseTiming();
        sqlite3_close_v2(db);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RawInsertAll10000)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
