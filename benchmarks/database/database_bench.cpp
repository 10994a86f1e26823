// The database's two hot paths, each next to a baseline in the same run that does the same work
// with raw prepared SQLCipher statements: the batch insert of 10,000 servers (alone, and in the
// shape the import, the sync worker and the subscription refresh write it: inside a transaction
// that has written another row first), and a warm re-run of the servers list (the joined query
// with its limit) over 10,000 servers.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/model/vpn.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/dao/vpn_status_dao.h"
#include "core/repository/database.h"
#include "support/bench_database.h"

namespace {

// Sizes both tables: servers() and the status loop in ServersList run over the same indexes, so
// status i takes the id of server i and the join finds a partner for each row.
constexpr int rowCount = 10'000;

// Servers of about 600 bytes, as the free list brings them (with ids).
std::vector<Vpn> servers() {
    std::vector<Vpn> rows;
    for (int i = 0; i < rowCount; ++i) {
        // Spreads the index over three octets so that no two rows share an address: 9,999 gives 0,
        // 39 and 15, hence 10.0.39.15.
        const std::string ip = "10." + std::to_string(i / 65536) + "." +
                               std::to_string(i / 256 % 256) + "." + std::to_string(i % 256);
        // The number added to the id has twelve digits for all these indexes, so the last group
        // keeps the length a UUID needs. The subscription, details and deletion date are not set
        // here.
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

// Built on the first call and kept until the program ends. The insert benchmarks call it ahead of
// their loops, so making the strings is not timed.
const std::vector<Vpn>& rows() {
    static const std::vector<Vpn> r = servers();
    return r;
}

// SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so the string must stay
// alive and unchanged until the row has been stepped.
void bindText(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// An absent value becomes SQL NULL, not an empty text. The casts to void give both arms of the
// conditional the same type.
void bindOptionalText(sqlite3_stmt* s, int i, const std::optional<std::string>& text) {
    text ? bindText(s, i, *text) : void(sqlite3_bind_null(s, i));
}

void bindOptionalMillis(sqlite3_stmt* s, int i, const std::optional<DateTime>& date) {
    date ? void(sqlite3_bind_int64(s, i, date->millisecondsSinceEpoch()))
         : void(sqlite3_bind_null(s, i));
}

// Writes all rows in one transaction; without BEGIN each insert would commit by itself and the
// commits would dominate the time. The connection must already have the vpns table and no open
// transaction.
[[gnu::noinline]] void rawInsertAll(sqlite3* db, const std::vector<Vpn>& vpns) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    // Prepared once and reused for all rows. The 17 placeholders follow the column list here,
    // which is not the table's order, and the bind numbers below count from 1 in that same order.
    // If preparing fails, the statement stays null and the first step ends the program.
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
        // The creation date is stored in seconds, while the other dates of the row go through
        // bindOptionalMillis in milliseconds.
        sqlite3_bind_int64(s, 5, v.createDate.secondsSinceEpoch());
        bindText(s, 6, v.url);
        bindOptionalText(s, 7, v.city);
        bindOptionalText(s, 8, v.id);
        bindOptionalText(s, 9, v.owner);
        bindOptionalText(s, 10, v.remark);
        bindOptionalText(s, 11, v.subscription);
        bindOptionalText(s, 12, v.details);
        // Needs a name of its own: bindText keeps a pointer into it, and a temporary would be gone
        // before the step reads it.
        const std::string protocol(enumName(v.protocol));
        bindText(s, 13, protocol);
        bindOptionalMillis(s, 14, v.updateDate);
        bindOptionalMillis(s, 15, v.deletionDate);
        sqlite3_bind_int(s, 16, v.isPublic ? 1 : 0);
        bindOptionalMillis(s, 17, v.lastSyncDate);
        // An insert returns no rows, so SQLITE_DONE is its one good result. Stopping here keeps a
        // run with missing rows from being reported as a fast one.
        if (sqlite3_step(s) != SQLITE_DONE) {
            std::abort();
        }
        // Makes the statement ready to run again. The bindings survive a reset, but the loop binds
        // all 17 values anew, so nothing carries over from the previous row.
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
        BenchSupport::DatabaseFolder folder;
        auto db = BenchSupport::openDatabase(folder.file());
        state.ResumeTiming();
        db->vpnDao().insertAll(vpns);
        state.PauseTiming();
        db.reset();
        // Runs the events still queued on this thread while the clock stands, so they do not run
        // during a later timed part.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertAll10000)->Unit(benchmark::kMillisecond)->MinTime(3);

// The import's bulk write: the subscription row, then its servers, in one transaction (the sync
// worker deletes old rows and the refresh a subscription's servers first; the same shape).
static void BM_InsertAll10000InOpenTransaction(benchmark::State& state) {
    const auto& vpns = rows();
    // The servers from rows() do not refer to this subscription; its row is here to give the
    // transaction a write before the batch.
    const Model::Subscription subscription{.url = "List(10000)-bench",
                                           .createDate = DateTime::fromSecondsSinceEpoch(0),
                                           .id = "bench-subscription",
                                           .remark = "bench",
                                           .manuallyUpdate = false,
                                           .automaticallyUpdate = false,
                                           .isSpeedChecked = true};
    for (auto _ : state) {
        state.PauseTiming();
        BenchSupport::DatabaseFolder folder;
        auto db = BenchSupport::openDatabase(folder.file());
        state.ResumeTiming();
        db->transaction([&] {
            db->subscriptionDao().upsert(subscription);
            db->vpnDao().insertAll(vpns);
        });
        state.PauseTiming();
        db.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertAll10000InOpenTransaction)->Unit(benchmark::kMillisecond)->MinTime(3);

// The baseline for the batch insert alone: the same rows into a fresh file, with opening and
// closing kept off the clock. The commit is timed, as rawInsertAll does it itself.
static void BM_RawInsertAll10000(benchmark::State& state) {
    const auto& vpns = rows();
    for (auto _ : state) {
        state.PauseTiming();
        BenchSupport::DatabaseFolder folder;
        sqlite3* db = BenchSupport::openRawDatabase(folder.file());
        state.ResumeTiming();
        rawInsertAll(db, vpns);
        state.PauseTiming();
        sqlite3_close_v2(db);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RawInsertAll10000)->Unit(benchmark::kMillisecond)->MinTime(3);

namespace {

// The servers tab lists at most this many servers.
constexpr std::int64_t listLimit = 1000;

// 10,000 servers of other owners, each with a status: most reachable, with delays.
struct ServersList {
    // Must stay declared before the database: the constructor opens the file inside this folder,
    // and members are destroyed in reverse order, so the database goes before its folder.
    BenchSupport::DatabaseFolder folder;
    std::unique_ptr<Database> db;

    ServersList() : db(BenchSupport::openDatabase(folder.file())) {
        db->vpnDao().insertAll(rows());
        std::vector<VpnStatus> statuses;
        for (int i = 0; i < rowCount; ++i) {
            // Index 0, 10, 20 and so on are unreachable, which leaves 9,000 rows for the list.
            // 1,286 of those have no yourSpeed, so 7,714 measured ones remain, more than the limit
            // of 1,000. Equal values of yourSpeed are common and put the second sort key to work:
            // servers 1 and 2,001 both have 37, and the latter comes first with speed 61 against
            // 1.
            statuses.push_back(VpnStatus{
                .speed = static_cast<double>(i % 97),
                .status = i % 10 != 0,
                .createDate = DateTime::fromSecondsSinceEpoch(1'700'000'000),
                .yourSpeed = i % 7 == 0 ? std::nullopt : std::optional<double>((i * 37) % 1000),
                .id = rows()[i].id,
                .updateDate = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000)});
        }
        db->vpnStatusDao().insertAll(statuses);
        QCoreApplication::processEvents();
    }
};

// The same statement as the list's query, its rows read into the same records by hand.
std::vector<VpnWithStatus> rawServersList(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    // Preparing is part of each run, so its cost is in the measured time. The statement passed in
    // must take the owner as its first parameter and the limit as its second, and return the
    // columns of vpns before those of vpn_statuses.
    sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    sqlite3_bind_text(s, 1, "me", 2, SQLITE_STATIC);
    sqlite3_bind_int64(s, 2, listLimit);
    // Copies the bytes, as SQLite's pointer is valid only until the next step. It does not check
    // for NULL, so nullable columns go through optionalText, which looks at the type first.
    const auto text = [s](int i) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                           sqlite3_column_bytes(s, i));
    };
    const auto optionalText = [&](int i) {
        return sqlite3_column_type(s, i) == SQLITE_NULL ? std::nullopt
                                                        : std::optional<std::string>(text(i));
    };
    const auto optionalMillis = [s](int i) {
        return sqlite3_column_type(s, i) == SQLITE_NULL
                   ? std::nullopt
                   : std::optional(
                         DateTime::fromMillisecondsSinceEpoch(sqlite3_column_int64(s, i)));
    };
    std::vector<VpnWithStatus> result;
    while (sqlite3_step(s) == SQLITE_ROW) {
        // Columns in table order: vpns (17), then vpn_statuses (8).
        Vpn vpn{.ip = text(5),
                .port = sqlite3_column_int64(s, 6),
                .country = text(7),
                .config = text(11),
                .createDate = DateTime::fromSecondsSinceEpoch(sqlite3_column_int64(s, 1)),
                .url = text(12),
                .city = optionalText(8),
                .id = text(0),
                .owner = optionalText(10),
                .remark = optionalText(14),
                .subscription = optionalText(15),
                .details = optionalText(16),
                .protocol = *enumFromName<VPNProtocol>(text(13)),
                .updateDate = DateTime::fromMillisecondsSinceEpoch(sqlite3_column_int64(s, 2)),
                .deletionDate = optionalMillis(3),
                .isPublic = sqlite3_column_int64(s, 9) != 0,
                .lastSyncDate = optionalMillis(4)};
        // Column indexes count from 0, so vpns fills 0 to 16 and the status begins with its id at
        // 17. A column added to vpns would shift all the indexes used here.
        VpnStatus status{
            .speed = sqlite3_column_double(s, 22),
            .status = sqlite3_column_int64(s, 23) != 0,
            .createDate = DateTime::fromSecondsSinceEpoch(sqlite3_column_int64(s, 18)),
            .yourSpeed = sqlite3_column_type(s, 24) == SQLITE_NULL
                             ? std::nullopt
                             : std::optional(sqlite3_column_double(s, 24)),
            .id = text(17),
            .updateDate = DateTime::fromMillisecondsSinceEpoch(sqlite3_column_int64(s, 19)),
            .deletionDate = optionalMillis(20),
            .lastSyncDate = optionalMillis(21)};
        result.push_back({.vpn = std::move(vpn), .status = std::move(status)});
    }
    sqlite3_finalize(s);
    return result;
}

}  // namespace

// A warm re-run of the servers list: what every live-query update of the tab costs.
static void BM_ServersListWarm(benchmark::State& state) {
    ServersList list;
    const auto query = list.db->vpnDao().watchActiveVpnsWithStatus("me", listLimit);
    // The first fetch runs before the loop, so its cold reads are not timed. The query object is
    // also made once, which leaves the fetch and the freeing of its result as the measured work.
    benchmark::DoNotOptimize(query.fetch());
    for (auto _ : state) {
        auto result = query.fetch();
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ServersListWarm)->Unit(benchmark::kMillisecond)->MinTime(3);

// The baselines read the same rows by hand: with the list's statement, and with the plain one-step
// statement that sorts whole rows.
void rawServersListBenchmark(benchmark::State& state, const std::string& sql) {
    ServersList list;
    // Closes the connection that filled the file before the raw one opens it. The rest of the list
    // must live on, because its folder holds the file.
    list.db.reset();
    sqlite3* db = BenchSupport::openRawDatabase(list.folder.file());
    // Warms the page cache of this new connection, as the untimed fetch does for the list's own
    // query.
    benchmark::DoNotOptimize(rawServersList(db, sql));
    for (auto _ : state) {
        auto result = rawServersList(db, sql);
        benchmark::DoNotOptimize(result);
    }
    sqlite3_close_v2(db);
}

// SQLite sorts NULL before other values in ascending order. The leading IS NULL key is 0 for
// measured servers and 1 for the others, which moves the unmeasured ones to the end.
const std::string listOrder =
    "(\"vpn_statuses\".\"your_speed\" IS NULL) ASC, \"vpn_statuses\".\"your_speed\" ASC, "
    "\"vpn_statuses\".\"speed\" DESC";
// Ends with ORDER BY, so the sort keys must follow directly. A server whose owner is NULL is left
// out too, since NOT applied to a NULL comparison is still NULL.
const std::string listFilter =
    " WHERE NOT (\"vpns\".\"owner\" = ?) AND \"vpn_statuses\".\"status\" = 1 ORDER BY ";

// Works in two steps. The inner query sorts just the row ids and the three keys and cuts them to
// the limit; the outer one then fetches the full rows by rowid for that page alone. CROSS JOIN
// makes SQLite keep the page as the outer loop, and the order is stated again because a join does
// not promise to keep that of a subquery.
static void BM_RawServersListWarm(benchmark::State& state) {
    rawServersListBenchmark(
        state,
        "SELECT \"vpns\".*, \"vpn_statuses\".* FROM (SELECT \"vpns\".rowid AS \"vpn_row\", "
        "\"vpn_statuses\".rowid AS \"status_row\", (\"vpn_statuses\".\"your_speed\" IS NULL) AS "
        "\"key0\", \"vpn_statuses\".\"your_speed\" AS \"key1\", \"vpn_statuses\".\"speed\" AS "
        "\"key2\" FROM \"vpns\" INNER JOIN \"vpn_statuses\" ON \"vpn_statuses\".\"id\" = "
        "\"vpns\".\"id\"" +
            listFilter + listOrder +
            " LIMIT ?) AS \"page\" CROSS JOIN \"vpns\" ON \"vpns\".rowid = \"page\".\"vpn_row\" "
            "LEFT OUTER JOIN \"vpn_statuses\" ON \"vpn_statuses\".rowid = \"page\".\"status_row\" "
            "ORDER BY \"page\".\"key0\" ASC, \"page\".\"key1\" ASC, \"page\".\"key2\" DESC");
}
BENCHMARK(BM_RawServersListWarm)->Unit(benchmark::kMillisecond)->MinTime(3);

// With SELECT * the columns come in the order of the join, vpns first, so the column indexes in
// rawServersList fit this statement as well.
static void BM_RawServersListOneStep(benchmark::State& state) {
    rawServersListBenchmark(state,
                            "SELECT * FROM \"vpns\" INNER JOIN \"vpn_statuses\" ON "
                            "\"vpn_statuses\".\"id\" = \"vpns\".\"id\"" +
                                listFilter + listOrder + " LIMIT ?");
}
BENCHMARK(BM_RawServersListOneStep)->Unit(benchmark::kMillisecond)->MinTime(3);

// The application object has to exist before the benchmarks run, as they process Qt events.
// Initialize takes the benchmark flags out of the arguments.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
