/*
 * Runs the statements and batch writes of the local store and tells the tracker which tables
 * changed, so that live queries run again. Single statements go straight to the connection; the
 * base writes pass column maps to a RowWriter inside a transaction, their own or the open one. A
 * database error outside a transaction ends in afterFailure, which may put a new file in place.
 * writeOffThread instead writes through a second connection on a worker and marks its tables back
 * in the awaiting coroutine, after the commit.
 */
#include "core/repository/database.h"

#include <qcoro/qcorofuture.h>
#include <QtConcurrent/QtConcurrentRun>

#include <QHostAddress>

#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/text/utf16.h"
#include "core/assets/constants.h"
#include "core/repository/dao/domain_dao.h"
#include "core/repository/dao/geo_dat_dao.h"
#include "core/repository/dao/routing_rule_dao.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/dao/vpn_status_dao.h"
#include "core/repository/dao/vpn_test_speed_dao.h"
#include "core/repository/database/database_schema.h"
#include "core/repository/database/row_writer.h"

namespace {

std::vector<std::string> allTableNames() {
    std::vector<std::string> names;
    for (const auto* table : DatabaseSchema::allTables()) {
        names.push_back(table->name);
    }
    return names;
}

// Earlier builds stored some seed sites as a bare host ("example.com"): the hosts of the sites
// that are "https://" and a host name alone.
std::vector<std::string> bareHostsOf(const std::vector<Domain>& sites) {
    constexpr std::string_view scheme = "https://";
    std::vector<std::string> hosts;
    for (const auto& site : sites) {
        const std::string_view name = site.domainName;
        if (!name.starts_with(scheme)) {
            continue;
        }
        const std::string_view host = name.substr(scheme.size());
        if (!host.empty() && host.find('/') == std::string_view::npos &&
            QHostAddress(toQString(host)).isNull()) {
            hosts.emplace_back(host);
        }
    }
    return hosts;
}

}  // namespace

// The seed callback keeps `this`, which stays valid because a Database can be neither copied nor
// moved.
Database::Database(Options options)
    : m_clock(options.clock),
      m_logger(Logger::get("Database")),
      m_connection({.locateFile = std::move(options.locateFile),
                    .key = std::move(options.key),
                    .seed = [this](SqliteConnection& c) { seed(c); },
                    .clock = options.clock,
                    .onFileReplaced = std::move(options.onFileReplaced),
                    .busyTimeout = options.busyTimeout}) {}

// Defined here, where the data-access classes are complete types, as their unique_ptr members need
// for deletion.
Database::~Database() = default;

namespace {

template <class Dao>
Dao& made(std::unique_ptr<Dao>& dao, Database& database) {
    if (!dao) {
        dao = std::make_unique<Dao>(database);
    }
    return *dao;
}

}  // namespace

VpnDao& Database::vpnDao() {
    return made(m_vpnDao, *this);
}

VpnStatusDao& Database::vpnStatusDao() {
    return made(m_vpnStatusDao, *this);
}

DomainDao& Database::domainDao() {
    return made(m_domainDao, *this);
}

SubscriptionDao& Database::subscriptionDao() {
    return made(m_subscriptionDao, *this);
}

VpnTestSpeedDao& Database::vpnTestSpeedDao() {
    return made(m_vpnTestSpeedDao, *this);
}

RoutingRuleDao& Database::routingRuleDao() {
    return made(m_routingRuleDao, *this);
}

GeoDatDao& Database::geoDatDao() {
    return made(m_geoDatDao, *this);
}

std::int64_t Database::execute(std::string_view sql, const std::vector<SqlValue>& parameters,
                               const std::vector<std::string>& changedTables) {
    try {
        auto& c = connection();
        auto statement = c.prepare(sql);
        statement.bindAll(parameters);
        statement.run();
        const std::int64_t changed = c.changes();
        m_tracker.markChanged(changedTables);
        return changed;
    } catch (const DatabaseError& error) {
        // The statement was local to the try block, so it is already destroyed when the file may
        // be closed and replaced here.
        afterFailure(error);
        throw;
    }
}

void Database::select(std::string_view sql, const std::vector<SqlValue>& parameters,
                      const std::function<void(const SqliteStatement&)>& onRow) {
    try {
        auto statement = connection().prepare(sql);
        statement.bindAll(parameters);
        while (statement.step()) {
            onRow(statement);
        }
    } catch (const DatabaseError& error) {
        afterFailure(error);
        throw;
    }
}

void Database::afterFailure(const DatabaseError& error) {
    // Inside a transaction the file is left alone: the outermost transaction() calls this again
    // once its savepoint is rolled back. A replaced file changes the content of every table, hence
    // all names.
    if (!m_tracker.inTransaction() && m_connection.replaceIfDamaged(error)) {
        m_tracker.markChanged(allTableNames());
    }
}

std::int64_t Database::upsert(const TableDefinition& table, ColumnMap row) {
    return inOpenTransaction([&] {
        RowWriter writer(connection(), table, nowMillis());
        const std::int64_t rowid = writer.upsert(std::move(row));
        m_tracker.markChanged({table.name});
        return rowid;
    });
}

void Database::insertAll(const TableDefinition& table, std::vector<ColumnMap> rows) {
    // Moving out of `rows` is sound because the batch asks for each index once only.
    insertAll(table, rows.size(), [&rows](std::size_t i) { return std::move(rows[i]); });
}

void Database::upsertAll(const TableDefinition& table, std::vector<ColumnMap> rows) {
    upsertAll(table, rows.size(), [&rows](std::size_t i) { return std::move(rows[i]); });
}

void Database::insertAll(const TableDefinition& table, std::size_t count, const RowSource& row) {
    inOpenTransaction([&] {
        // One writer serves the whole batch, so its rows share a single time stamp.
        RowWriter writer(connection(), table, nowMillis());
        for (std::size_t i = 0; i < count; ++i) {
            writer.insert(row(i), RowWriter::Conflict::Replace);
        }
        m_tracker.markChanged({table.name});
    });
}

std::vector<std::size_t> Database::insertAllNew(const TableDefinition& table, std::size_t count,
                                                const RowSource& row) {
    return inOpenTransaction([&] {
        RowWriter writer(connection(), table, nowMillis());
        std::vector<std::size_t> leftOut;
        for (std::size_t i = 0; i < count; ++i) {
            // False means the row collided and was not written. If rows 0 and 2 of three collide,
            // the result is {0, 2} and row 1 is stored.
            if (!writer.insert(row(i), RowWriter::Conflict::Keep)) {
                leftOut.push_back(i);
            }
        }
        m_tracker.markChanged({table.name});
        return leftOut;
    });
}

void Database::upsertAll(const TableDefinition& table, std::size_t count, const RowSource& row) {
    inOpenTransaction([&] {
        RowWriter writer(connection(), table, nowMillis());
        for (std::size_t i = 0; i < count; ++i) {
            writer.upsert(row(i));
        }
        m_tracker.markChanged({table.name});
    });
}

void Database::openFurtherAhead() {
    try {
        // The file is open and up to date before another connection opens it.
        connection();
    } catch (const std::exception&) {
        return;
    }
    m_connection.openFurtherAhead();
}

QCoro::Task<std::vector<std::vector<std::size_t>>> Database::writeOffThread(
    std::vector<OffThreadRows> parts) {
    // The worker's connection could not see the open transaction's uncommitted rows, and its own
    // commit would survive a rollback here.
    if (m_tracker.inTransaction()) {
        throw StateError("a batch off the UI thread cannot join a transaction");
    }
    // The file is open and up to date before another connection opens it.
    connection();
    // The names are copied now because `parts` is moved into the worker below.
    std::vector<std::string> tables;
    for (const auto& part : parts) {
        tables.push_back(part.table->name);
    }
    struct Outcome {
        std::vector<std::vector<std::size_t>> leftOut;
        std::exception_ptr failure;
    };
    // The captures are evaluated on the calling thread, so the clock is read there, once for all
    // parts; only `open()` runs on the worker.
    auto writing = QtConcurrent::run(
        [open = m_connection.furtherConnection(), parts = std::move(parts), now = nowMillis()] {
            Outcome outcome;
            try {
                const std::unique_ptr<SqliteConnection> worker = open();
                // Declared after the connection, so it is destroyed first: an error rolls the
                // batch back while the connection still exists.
                Savepoint batch(*worker);
                for (const auto& part : parts) {
                    RowWriter writer(*worker, *part.table, now);
                    // Every part gets a list, even one that leaves nothing out, so results line up
                    // with parts: {{}, {1, 4}, {}} means only the second part skipped rows.
                    std::vector<std::size_t>& leftOut = outcome.leftOut.emplace_back();
                    for (std::size_t i = 0; i < part.count; ++i) {
                        // `upsert` is tested first, so it wins when both flags are set.
                        if (part.upsert) {
                            writer.upsert(part.row(i));
                        } else if (part.keepStored) {
                            if (!writer.insert(part.row(i), RowWriter::Conflict::Keep)) {
                                leftOut.push_back(i);
                            }
                        } else {
                            writer.insert(part.row(i), RowWriter::Conflict::Replace);
                        }
                    }
                }
                batch.release();
            } catch (...) {
                // The error travels back as a value and is rethrown after the await with its own
                // type.
                outcome.failure = std::current_exception();
            }
            return outcome;
        });
    Outcome outcome = co_await std::move(writing);
    if (outcome.failure) {
        std::rethrow_exception(outcome.failure);
    }
    // Reached only after the worker's commit, so the queries read the new rows. The database must
    // outlive the task, as its tracker is used here.
    m_tracker.markChanged(tables);
    co_return std::move(outcome.leftOut);
}

void Database::seed(SqliteConnection& c) {
    try {
        const auto& sites = Constants::connectionTestUrl();
        for (const auto& host : bareHostsOf(sites)) {
            // Each host is deleted in a batch of its own: earlier deletions stay when a later step
            // fails, while the sites below are written all or none.
            Savepoint batch(c);
            auto statement = c.prepare("DELETE FROM \"domains\" WHERE \"domain_name\" = ?");
            statement.bind(1, host);
            statement.run();
            batch.release();
        }
        Savepoint batch(c);
        RowWriter writer(c, DatabaseSchema::domains(), nowMillis());
        for (const auto& site : sites) {
            writer.insert(site.toColumns(), RowWriter::Conflict::Replace);
        }
        batch.release();
    } catch (const std::exception& error) {
        m_logger.fine("addInitialData: " + describeError(error));
    }
    // Marked after an error too, since some deletions may already be committed.
    m_tracker.markChanged({DatabaseSchema::domains().name});
}

void Database::generateInitialData() {
    try {
        // Opening a new file already seeds it, and this call then seeds it again; the replacing
        // insert keeps that from doubling the sites.
        seed(connection());
    } catch (const std::exception& error) {
        // Opening failed; the seed never fails towards its caller.
        m_logger.fine("addInitialData: " + describeError(error));
    }
}

void Database::drop() {
    // Open levels still have to release or roll back their savepoints on this connection, so it
    // must not be closed beneath them.
    if (m_tracker.inTransaction()) {
        throw StateError("the database cannot be dropped inside a transaction");
    }
    const auto file = m_connection.drop();
    m_logger.fine(file.string() + " deleted!");
    m_tracker.markChanged(allTableNames());
}
