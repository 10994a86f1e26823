#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "base/async/clock.h"
#include "base/async/life_token.h"
#include "base/state/subscription.h"
#include "core/network/http_client.h"
#include "core/syncing/free_server_list.h"
#include "core/syncing/server_list_source.h"

class BestServerSearch;
class Database;
class Logger;
struct Vpn;

// Keeps the maker's free server list in the local database: a pass downloads the list from the
// first mirror that answers, decodes it off the UI thread (FreeServerList) and writes it on the UI
// thread in one transaction: the other owners' servers older than a day and the statuses older
// than a day go, the downloaded servers and statuses come in. A list that does not download or
// decode changes nothing. A downloaded server never replaces one of the user's own servers.
//
// After every pass, when the installation is older than two hours, the best-server search starts
// 160 s later. The worker also marks the user's own public servers as synchronised.
class RemoteWorker final {
public:
    struct Options {
        // The owner value of the user's own servers.
        std::string clientId;
        ServerListSource source;
        // Time-outs and size cap of each mirror download.
        HttpRequestOptions download;
        Clock* clock = &Clock::system();
        // Milliseconds since the epoch of the first start, when known.
        std::function<std::optional<std::int64_t>()> installationDate;
        // Hands a message to the crash reporter.
        std::function<void(const std::string&)> reportMessage;
    };

    static constexpr std::chrono::seconds period{1800};
    static constexpr std::chrono::seconds bestServerSearchDelay{160};
    static constexpr std::chrono::seconds installationAgeForSearch{7200};

    // Starts marking the user's unsynchronised public servers at once. Without a search (null)
    // none follows the passes.
    RemoteWorker(std::shared_ptr<Database> database, std::shared_ptr<BestServerSearch> search,
                 Options options);
    ~RemoteWorker();
    Q_DISABLE_COPY_MOVE(RemoteWorker)

    // The first pass, then a pass every period, the first period starting when the first pass has
    // ended (also when it failed). Ends only when the worker goes.
    QCoro::Task<void> sync();
    // One pass. Passes may overlap. An error of the database's clean-up escapes it; mirrors that
    // all fail to answer are logged as a warning; every other failure is logged and reported.
    QCoro::Task<void> downloadServers();

private:
    struct Outcome;
    static QCoro::Task<Outcome> downloadAndDecode(std::shared_ptr<const HttpClient> client,
                                                  Options options);
    void store(const FreeServerList& list);
    void fail(const std::string& message);
    void scheduleBestServerSearch();
    void markSynchronised(const std::vector<Vpn>& servers);

    std::shared_ptr<Database> m_database;
    std::shared_ptr<BestServerSearch> m_search;
    Options m_options;
    std::shared_ptr<const HttpClient> m_client;
    const Logger& m_logger;
    Subscription m_unsynced;
    // The passes and waits that resume after the worker has gone stop there.
    LifeToken m_life;
};
