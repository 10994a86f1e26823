/*
 * Downloads the server list, stores it and repeats this on a timer. A pass has two halves: a
 * static coroutine fetches and decodes without touching the worker, and then, if the worker still
 * exists, the result is written in one transaction and the best-server search is scheduled. An
 * Outcome carries either the list or the reason for its absence from one half to the other. Apart
 * from the passes, a live query hands over the user's unsynchronised servers, which get a new
 * synchronisation date.
 */
#include "core/syncing/remote_worker.h"

#include <set>
#include <tuple>
#include <variant>

#include <qcoro/qcorofuture.h>
#include <QtConcurrent/QtConcurrentRun>

#include "base/async/guarded_zone.h"
#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "core/app/config.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/dao/vpn_status_dao.h"
#include "core/repository/database.h"
#include "core/syncing/best_server_search.h"

namespace {

// Which step of the write failed, for its message.
struct WriteStepError : std::runtime_error {
    // The base is initialised before the member, so stepPrefix is still whole when the message is
    // built and is moved from only afterwards.
    WriteStepError(std::string stepPrefix, const std::exception& error)
        : std::runtime_error(stepPrefix + describeError(error)), prefix(std::move(stepPrefix)) {}
    std::string prefix;
};

// Gives a failed insert its own type, by which store() tells it from a clean-up error: the first
// is reported there, the second escapes to the caller.
template <class F>
void runStep(const char* prefix, F&& step) {
    try {
        step();
    } catch (const std::exception& error) {
        throw WriteStepError(prefix, error);
    }
}

}  // namespace

// Filled by position, so the order of the members matters: a list with an empty failure, a failure
// alone, or a failure with unreachable set.
struct RemoteWorker::Outcome {
    std::optional<FreeServerList> list;
    std::string failure;  // why there is no list
    // No mirror answered: a failure of the network, which no crash report is for.
    bool unreachable = false;
};

RemoteWorker::RemoteWorker(std::shared_ptr<Database> database,
                           std::shared_ptr<BestServerSearch> search, Options options)
    : m_database(std::move(database)),
      m_search(std::move(search)),
      m_options(std::move(options)),
      m_client(std::make_shared<const HttpClient>()),
      m_logger(Logger::get("RemoteWorker")) {
    // The callback holds a bare this. m_unsynced is declared after m_database and m_options, which
    // the callback uses, and so is destroyed before them.
    m_unsynced =
        m_database->vpnDao()
            .watchUnSyncVPNs(m_options.clientId)
            .listen([this](const std::vector<Vpn>& servers) { markSynchronised(servers); });
}

RemoteWorker::~RemoteWorker() = default;

QCoro::Task<void> RemoteWorker::sync() {
    // The watch and the clock pointer are copied into locals because the worker may be gone after
    // any co_await below, and its members could then not be read.
    const LifeToken::Watch alive = m_life.watch();
    Clock* clock = m_options.clock;
    try {
        QCoro::Task<void> first = downloadServers();
        co_await first;
    } catch (...) {
        // The periodic passes start all the same.
        GuardedZone::report(std::current_exception());
    }
    const std::chrono::milliseconds wait = period;
    // downloadServers() also returns normally when the worker went during the pass, so this has to
    // be checked before the loop starts.
    bool live = !alive.expired();
    while (live) {
        QCoro::Task<bool> tick = clock->sleepFor(wait, alive);
        live = co_await tick;
        if (live) {
            // Not awaited, so the next wait begins at once: with the first pass ending at T,
            // passes start at about T + 1800 s and T + 3600 s, however long each one takes.
            spawnGuarded(downloadServers());
        }
    }
}

QCoro::Task<void> RemoteWorker::downloadServers() {
    const LifeToken::Watch alive = m_life.watch();
    // The client and the options are passed as copies, so the download can go on after the worker
    // is destroyed.
    QCoro::Task<Outcome> pass = downloadAndDecode(m_client, m_options);
    const Outcome outcome = co_await pass;
    // Nothing below suspends this coroutine, so one check covers every later use of the members.
    if (alive.expired()) {
        co_return;
    }
    std::exception_ptr escaped;
    if (outcome.list) {
        try {
            store(*outcome.list);
        } catch (...) {
            // Kept instead of thrown on, so that the search is still scheduled; it is rethrown at
            // the end.
            escaped = std::current_exception();
        }
    } else if (outcome.unreachable) {
        // Logged only; the other failures go through fail(), which also hands them to the
        // reporter.
        m_logger.warning("Isolate process error: " + outcome.failure);
    } else {
        fail("Isolate process error: " + outcome.failure);
    }
    scheduleBestServerSearch();
    if (escaped) {
        std::rethrow_exception(escaped);
    }
}

QCoro::Task<RemoteWorker::Outcome> RemoteWorker::downloadAndDecode(
    std::shared_ptr<const HttpClient> client, Options options) {
    std::optional<QByteArray> file;
    try {
        // The first response ends the loop, even if its content later fails to decode; the
        // remaining mirrors are not tried then. Only an HttpError leads to the next mirror, while
        // another exception ends the pass with its own message. An empty mirror list counts as
        // unreachable.
        for (const auto& mirror : options.source.mirrors) {
            try {
                const QUrl url(QString::fromStdString(mirror), QUrl::StrictMode);
                QCoro::Task<HttpResponse> request = client->get(url, options.download);
                const HttpResponse response = co_await request;
                file = response.body;
                break;
            } catch (const HttpError&) {
                // The next mirror.
            }
        }
    } catch (const std::exception& error) {
        co_return Outcome{std::nullopt, describeError(error)};
    }
    if (!file) {
        co_return Outcome{std::nullopt, "All URLs failed", true};
    }
    // Decrypting and reading some hundred entries takes long enough to stall the interface.
    QFuture<Outcome> decoding = QtConcurrent::run([file = std::move(*file),
                                                   listKey = options.source.listKey,
                                                   entryKey = options.source.entryKey] {
        // Runs on a pool thread. A standard exception becomes an Outcome here, so the awaiting
        // side gets it as a value. The view borrows from the file that the closure owns.
        try {
            const std::string_view bytes(file.constData(), static_cast<std::size_t>(file.size()));
            return Outcome{FreeServerList::decode(bytes, listKey, entryKey), {}};
        } catch (const std::exception& error) {
            return Outcome{std::nullopt, describeError(error)};
        }
    });
    Outcome outcome = co_await decoding;
    co_return outcome;
}

void RemoteWorker::store(const FreeServerList& list) {
    VpnDao& servers = m_database->vpnDao();
    VpnStatusDao& statuses = m_database->vpnStatusDao();
    // A run that could not read the device id has the fallback client id, while the user's own
    // servers carry the real one: no server can then be told to be someone else's.
    const bool clientKnown = m_options.clientId != Config::noClientId;
    // Set inside the transaction but logged only after it has returned, so a failed write never
    // announces its counts.
    std::size_t serverCount = 0;
    std::size_t statusCount = 0;
    try {
        m_database->transaction([&] {
            if (clientKnown) {
                servers.deleteNonOwnerVPNs(m_options.clientId);
            }
            // Needs no client id, so it runs even when the deletion of servers was skipped.
            statuses.deleteLastDayStatus();

            // insertAll replaces a row that collides on the id or on address, port and protocol;
            // none of the user's own rows may be replaced that way.
            std::set<std::string> ownIds;
            std::set<std::tuple<std::string, std::int64_t, VPNProtocol>> ownEndpoints;
            // Read inside the transaction and after the clean-up, so the comparison uses the rows
            // that the inserts will meet.
            for (const auto& own : servers.watchYourVpnsWithStatus(m_options.clientId).fetch()) {
                if (own.vpn.id) {
                    ownIds.insert(*own.vpn.id);
                }
                ownEndpoints.emplace(own.vpn.ip, own.vpn.port, own.vpn.protocol);
            }
            std::vector<Vpn> newServers;
            for (const auto& server : list.servers) {
                // Either match is enough: a download with a new id but the address, port 443 and
                // protocol of an own server is skipped, while the same address on port 444 is
                // kept.
                if ((server.id && ownIds.contains(*server.id)) ||
                    ownEndpoints.contains({server.ip, server.port, server.protocol})) {
                    continue;
                }
                newServers.push_back(server);
            }
            std::vector<VpnStatus> newStatuses;
            for (const auto& status : list.statuses) {
                // Compared by id alone, so the status of a server skipped for its endpoint is
                // still written, as is a status without an id.
                if (!(status.id && ownIds.contains(*status.id))) {
                    newStatuses.push_back(status);
                }
            }
            if (newServers.size() < list.servers.size()) {
                m_logger.fine(std::to_string(list.servers.size() - newServers.size()) +
                              " downloaded VPNs skipped: they would replace own VPNs.");
            }

            runStep("error insertAll VPN rows: ", [&] { servers.insertAll(newServers); });
            runStep("error upsertAll VPN status rows: ", [&] { statuses.upsertAll(newStatuses); });
            serverCount = newServers.size();
            statusCount = newStatuses.size();
        });
    } catch (const WriteStepError& error) {
        // A failed insert ends here: it is reported and not rethrown, and the success messages are
        // skipped.
        fail(error.what());
        return;
    }
    m_logger.info(std::to_string(serverCount) + " VPNs inserted successfully.");
    m_logger.info(std::to_string(statusCount) + " VPN statuses inserted successfully.");
}

void RemoteWorker::fail(const std::string& message) {
    m_logger.fine(message);
    if (m_options.reportMessage) {
        m_options.reportMessage(message);
    }
}

void RemoteWorker::scheduleBestServerSearch() {
    const auto installed = m_options.installationDate ? m_options.installationDate() : std::nullopt;
    // 7200 s become 7,200,000 ms. The comparison is strict: installed at 1,000,000, the search is
    // still refused at 8,200,000 and allowed from 8,200,001.
    const auto ageLimit =
        std::chrono::duration_cast<std::chrono::milliseconds>(installationAgeForSearch).count();
    if (!m_search || !installed || m_options.clock->nowMilliseconds() <= *installed + ageLimit) {
        return;
    }
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement.
    spawnGuarded([](LifeToken::Watch alive, Clock* clock,
                    std::shared_ptr<BestServerSearch> search) -> QCoro::Task<void> {
        const std::chrono::milliseconds delay = bestServerSearchDelay;
        QCoro::Task<bool> wait = clock->sleepFor(delay, alive);
        const bool live = co_await wait;
        // The worker went during the wait, so no search starts.
        if (!live) {
            co_return;
        }
        QCoro::Task<void> run = search->findBestServers();
        co_await run;
    }(m_life.watch(), m_options.clock, m_search));
}

void RemoteWorker::markSynchronised(const std::vector<Vpn>& servers) {
    // Only the synchronisation date: an edit made since the query ran stays as it is.
    const std::int64_t now = m_options.clock->nowMilliseconds();
    try {
        m_database->transaction([&] {
            for (const auto& server : servers) {
                // A row without an id cannot be addressed by the update and is passed over.
                if (server.id) {
                    m_database->execute(
                        "UPDATE \"vpns\" SET \"last_sync_date\" = ? WHERE \"id\" = ?",
                        {now, *server.id}, {"vpns"});
                }
            }
        });
    } catch (...) {
        // Reported here so that a failed update does not throw into the live query that called.
        GuardedZone::report(std::current_exception());
    }
}
