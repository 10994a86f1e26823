#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "base/async/clock.h"
#include "base/errors/errors.h"
#include "core/model/column_map.h"
#include "core/repository/database/database_connection.h"
#include "core/repository/database/live_query.h"
#include "core/repository/database/savepoint.h"
#include "core/repository/database/table_change_tracker.h"
#include "core/repository/database/table_definition.h"

class Logger;
class VpnDao;
class VpnStatusDao;
class DomainDao;
class SubscriptionDao;
class VpnTestSpeedDao;
class RoutingRuleDao;
class GeoDatDao;

// The single local store of the run: the encrypted file "skarnelio.sqlite" with its seven tables.
// Nothing touches the disk until the first statement, which opens, keys and migrates the file
// (DatabaseConnection), or until start-up asks for it to be opened ahead. Everything runs on the UI
// thread, one statement at a time; calls return when their statements have run, so a transaction is
// never interleaved with other work.
//
// A file that cannot be read or reports damage, at opening or at any later statement, is kept
// aside under a dated name and replaced by a new, seeded one (DatabaseConnection); the statement
// that met the damage fails, the live queries run again on the new file.
//
// Every write names the tables it changes, so that the live queries over them run again once the
// change is committed. The data-access objects are the usual way in; a few callers use the
// statements below directly.
class Database final {
public:
    struct Options {
        // Gives the database file's path; asked once, at the first statement.
        DatabaseConnection::LocateFile locateFile;
        // The cipher passphrase (a build setting, handed in by start-up).
        std::string key;
        const Clock* clock = &Clock::system();
        // Told once per file that was kept aside, with the path it was kept under.
        DatabaseConnection::FileReplaced onFileReplaced;
        // How long a statement waits for a lock another program holds.
        std::chrono::milliseconds busyTimeout = defaultBusyTimeout;
    };

    static constexpr std::chrono::milliseconds defaultBusyTimeout{5000};

    // The file name inside the application-support folder.
    static constexpr std::string_view fileName = "skarnelio.sqlite";

    explicit Database(Options options);
    ~Database();
    Q_DISABLE_COPY_MOVE(Database)

    // Starts opening and keying the file off the UI thread (DatabaseConnection::openAhead), for a
    // start that has other work to do before its first statement.
    void openAhead() { m_connection.openAhead(); }

    // The data-access objects, each made on first use.
    VpnDao& vpnDao();
    VpnStatusDao& vpnStatusDao();
    DomainDao& domainDao();
    SubscriptionDao& subscriptionDao();
    VpnTestSpeedDao& vpnTestSpeedDao();
    RoutingRuleDao& routingRuleDao();
    GeoDatDao& geoDatDao();

    // Runs one statement with bound parameters; gives the number of rows it changed.
    std::int64_t execute(std::string_view sql, const std::vector<SqlValue>& parameters,
                         const std::vector<std::string>& changedTables);
    // Runs a query; `onRow` sees the statement placed on each result row in turn.
    void select(std::string_view sql, const std::vector<SqlValue>& parameters,
                const std::function<void(const SqliteStatement&)>& onRow);

    // Runs `body` in a transaction (a savepoint inside an outer one): all of its writes or, when
    // it throws, none. Its changes are announced after the outermost commit, never after a
    // rollback.
    //
    // The base writes below (upsert, insertAll, upsertAll) join a transaction that is open
    // instead of nesting a savepoint in it, which would make SQLite journal every page they touch
    // once more. One that fails part-way leaves its level unable to commit: that level rolls back
    // (the level that catches the failure included) and fails with a StateError.
    template <class F>
    std::invoke_result_t<F> transaction(F&& body);

    // The base writes of every table. upsert: when a row with the map's id exists it is updated
    // with the given columns, else the row is inserted; a collision on another unique key fails
    // with the unique-constraint error. Gives the row's rowid.
    std::int64_t upsert(const TableDefinition& table, ColumnMap row);
    // All rows or none, each with INSERT OR REPLACE (a row that collides on any key replaces the
    // stored one), in list order.
    void insertAll(const TableDefinition& table, std::vector<ColumnMap> rows);
    void upsertAll(const TableDefinition& table, std::vector<ColumnMap> rows);
    // The same for `count` rows made one at a time by `row(i)`, so that a large batch never holds
    // all of its column maps at once.
    using RowSource = std::function<ColumnMap(std::size_t index)>;
    void insertAll(const TableDefinition& table, std::size_t count, const RowSource& row);
    void upsertAll(const TableDefinition& table, std::size_t count, const RowSource& row);
    // Inserts each row that collides with no stored row on a key; a row that does is left out and
    // the stored one stays as it was (a server of another list, or the user's own, is never taken
    // away by a list). Every other failure fails the whole write. Gives the indexes of the rows
    // left out, in order.
    std::vector<std::size_t> insertAllNew(const TableDefinition& table, std::size_t count,
                                          const RowSource& row);

    // One table's part of a batch written off the UI thread: `count` rows made by `row(i)` on the
    // worker (so whatever it reads must be its own), each upserted, inserted as insertAllNew does
    // (keepStored), or inserted with INSERT OR REPLACE.
    struct OffThreadRows {
        const TableDefinition* table;
        std::size_t count;
        RowSource row;
        bool upsert = false;
        bool keepStored = false;
    };
    // Writes the parts, in order, in one transaction on a connection of its own on a worker
    // thread, so that a batch of many thousand rows never holds up the UI thread; all or nothing,
    // failing with the error the worker met. The live queries over the tables run again after the
    // commit. Meanwhile the UI thread's reads go on; its writes wait for the batch's commit. Not
    // inside a transaction. Gives, for each part, the indexes of its rows left out (keepStored).
    QCoro::Task<std::vector<std::vector<std::size_t>>> writeOffThread(
        std::vector<OffThreadRows> parts);
    // Starts opening the next writeOffThread's connection now, on a thread of its own (keying it
    // takes a while), for a caller that still makes its rows. A failure to open the file here is
    // met again by the write.
    void openFurtherAhead();

    template <class T>
    LiveQuery<T> liveQuery(std::vector<std::string> tables, std::function<T()> run) {
        return LiveQuery<T>(m_tracker, std::move(tables), std::move(run));
    }

    // The seed: removes the old rows that name a seed site by its bare host, then writes the
    // connection-test sites (Constants::connectionTestUrl) with insert or replace, so a site
    // stored before gets a new id and its seed flags back. Never fails: an error ends the seed and
    // is logged.
    void generateInitialData();

    // Closes the connection and deletes the file; the next statement starts with a new, seeded
    // file, and every live query runs again.
    void drop();

    const Clock& clock() const { return *m_clock; }
    std::int64_t nowMillis() const { return m_clock->nowMilliseconds(); }

private:
    SqliteConnection& connection() { return m_connection.get(); }
    void seed(SqliteConnection& connection);
    template <class F>
    std::invoke_result_t<F> inSavepoint(F&& body);
    // Runs a base write in the open transaction, or in a transaction of its own when none is.
    template <class F>
    std::invoke_result_t<F> inOpenTransaction(F&& body);
    // After a statement outside any transaction failed: replaces a damaged file.
    void afterFailure(const DatabaseError& error);

    const Clock* m_clock;
    const Logger& m_logger;
    TableChangeTracker m_tracker;
    DatabaseConnection m_connection;
    std::unique_ptr<VpnDao> m_vpnDao;
    std::unique_ptr<VpnStatusDao> m_vpnStatusDao;
    std::unique_ptr<DomainDao> m_domainDao;
    std::unique_ptr<SubscriptionDao> m_subscriptionDao;
    std::unique_ptr<VpnTestSpeedDao> m_vpnTestSpeedDao;
    std::unique_ptr<RoutingRuleDao> m_routingRuleDao;
    std::unique_ptr<GeoDatDao> m_geoDatDao;
    // The level in which a base write failed part-way: it must not commit.
    std::optional<std::size_t> m_brokenLevel;
};

template <class F>
std::invoke_result_t<F> Database::transaction(F&& body) {
    // The damage is dealt with once the savepoint is rolled back, and only by the outermost level.
    try {
        return inSavepoint(std::forward<F>(body));
    } catch (const DatabaseError& error) {
        afterFailure(error);
        throw;
    }
}

template <class F>
std::invoke_result_t<F> Database::inSavepoint(F&& body) {
    Savepoint savepoint(connection());
    m_tracker.beginTransaction();
    const std::size_t level = m_tracker.depth();
    const auto commit = [&] {
        if (m_brokenLevel == level) {
            throw StateError("a write of this transaction failed part-way");
        }
        savepoint.release();
        m_tracker.commitTransaction();
    };
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
            body();
            commit();
        } else {
            auto result = body();
            commit();
            return result;
        }
    } catch (...) {
        if (m_brokenLevel && *m_brokenLevel >= level) {
            m_brokenLevel.reset();
        }
        m_tracker.rollbackTransaction();
        throw;
    }
}

template <class F>
std::invoke_result_t<F> Database::inOpenTransaction(F&& body) {
    if (!m_tracker.inTransaction()) {
        return transaction(std::forward<F>(body));
    }
    try {
        return body();
    } catch (...) {
        m_brokenLevel = m_tracker.depth();
        throw;
    }
}
