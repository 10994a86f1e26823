#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include "base/errors/errors.h"
#include "core/repository/http_repository.h"
#include "core/utils/dns_resolver.h"
#include "core/utils/share_link/own_link_codec.h"
#include "feature/add_server/add_server_notifier.h"
#include "feature/add_server/import_network.h"
#include "feature/add_server/link_importer.h"
#include "support/bench_database.h"

// What the import benchmarks put behind the importer: no network (the location service fails at
// once, so the import's probe skips it for every link) and no name resolution.
namespace BenchSupport {

class FailingNetwork final : public ImportNetwork {
public:
    QCoro::Task<std::string> getHttp(std::string) override {
        throw HttpError(HttpError::Kind::ConnectionError, "no network in the benchmark");
    }
    QCoro::Task<std::string> getHttpUsingProxy(std::string, int) override {
        throw HttpError(HttpError::Kind::ConnectionError, "no network in the benchmark");
    }
    QCoro::Task<IpInfo> getIpInfo(std::string address) override {
        co_return HttpRepository::errorLocation(std::move(address));
    }
};

class NoResolver final : public DnsResolver {
public:
    QCoro::Task<std::vector<QHostAddress>> lookup(std::string) override {
        throw HttpError(HttpError::Kind::ConnectionError, "no names in the benchmark");
    }
};

// An importer over a fresh database in the folder, without network or name resolution.
inline std::shared_ptr<LinkImporter> makeImporter(const DatabaseFolder& folder,
                                                  std::shared_ptr<const OwnLinkCodec> codec) {
    return std::make_shared<LinkImporter>(
        LinkImporter::Services{.database = openDatabase(folder.file()),
                               .network = std::make_shared<FailingNetwork>(),
                               .resolver = std::make_shared<NoResolver>(),
                               .codec = std::move(codec),
                               .clientId = "me"});
}

// Runs the notifier's import to its end in an event loop that sleeps while nothing is due, as the
// window's does (a loop polling meanwhile would take a core from the import's worker threads);
// gives the servers stored, none when the import ended in its error (every link refused).
inline std::size_t submitAndWait(AddServerNotifier& notifier) {
    QEventLoop loop;
    bool done = false;
    std::size_t stored = 0;
    [](AddServerNotifier& n, QEventLoop& running, bool& finished,
       std::size_t& count) -> QCoro::Task<void> {
        try {
            QCoro::Task<std::vector<Vpn>> import = n.submit();
            const std::vector<Vpn> servers = co_await import;
            count = servers.size();
        } catch (const std::exception&) {
            count = 0;
        }
        finished = true;
        running.quit();
    }(notifier, loop, done, stored);
    // An import that ended before the loop ran has nothing left to wake it.
    if (!done) {
        loop.exec();
    }
    return stored;
}

}  // namespace BenchSupport
