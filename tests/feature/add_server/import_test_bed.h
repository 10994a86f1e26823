#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/errors/errors.h"
#include "core/repository/http_repository.h"
#include "core/repository/test_database.h"
#include "core/utils/share_link/own_link_codec.h"
#include "feature/add_server/http_import_network.h"
#include "feature/add_server/link_importer.h"
#include "platform/fake/fake_crash_reporter.h"
#include "platform/fake/fake_dns_resolver.h"
#include "support/fake_http_server.h"

// The key of the own links of these tests.
inline constexpr std::string_view testLinkKey = "ImportTestLinkKey-0123456789abcd";
inline const std::string testClient = "me";

// The real HTTP service over the fake servers, and a failure of the next direct download put in
// front of it: the retry through the local proxy depends on kinds (a connection time-out) that a
// loopback server cannot produce in time. The proxied download is answered by the list server
// without a proxy, and recorded.
class ScriptedNetwork final : public ImportNetwork {
public:
    explicit ScriptedNetwork(std::shared_ptr<HttpRepository> http) : m_real(std::move(http)) {}

    QCoro::Task<std::string> getHttp(std::string url) override {
        if (!m_directFailures.empty()) {
            const HttpError::Kind kind = m_directFailures.front();
            m_directFailures.pop_front();
            throw HttpError(kind, "scripted failure");
        }
        return m_real.getHttp(std::move(url));
    }
    QCoro::Task<std::string> getHttpUsingProxy(std::string url, int port) override {
        proxiedPorts.push_back(port);
        if (failProxied) {
            throw HttpError(HttpError::Kind::ConnectionTimeout, "scripted proxy failure");
        }
        return m_real.getHttp(std::move(url));
    }
    QCoro::Task<IpInfo> getIpInfo(std::string address) override {
        return m_real.getIpInfo(std::move(address));
    }

    void failNextDirect(HttpError::Kind kind) { m_directFailures.push_back(kind); }

    std::vector<int> proxiedPorts;
    bool failProxied = false;

private:
    HttpImportNetwork m_real;
    std::deque<HttpError::Kind> m_directFailures;
};

// A temporary encrypted database, a list server and a location server on loopback, the system's
// name resolution as a table, and the importer over them.
struct ImportTestBed {
    // The database in a temporary folder, or in the given one.
    explicit ImportTestBed(const std::optional<QString>& databaseFolder = std::nullopt)
        : db(databaseFolder ? TestDatabase(*databaseFolder) : TestDatabase()) {
        // A location for every address unless a test says otherwise.
        location.setDefaultReply(FakeHttpServer::Reply::json(
            200, R"({"ip":"x","country_name":"Germany","country_code":"DE","city":"Berlin"})"));
    }

    std::shared_ptr<Database> database() { return {std::shared_ptr<void>(), &db.db()}; }

    std::shared_ptr<LinkImporter> makeImporter() { return makeImporter(crashReporter); }
    std::shared_ptr<LinkImporter> makeImporter(std::shared_ptr<CrashReporter> reporter) {
        return std::make_shared<LinkImporter>(LinkImporter::Services{
            .database = database(),
            .network = network,
            .resolver = dns,
            .codec = codec,
            .crashReporter = std::move(reporter),
            .clientId = testClient,
            .clock = &db.clock,
        });
    }

    std::string listUrl(const char* path) const {
        return lists.url(QString::fromLatin1(path)).toStdString();
    }
    void serveList(const char* path, QByteArray body) {
        lists.setReply(QString::fromLatin1(path),
                       FakeHttpServer::Reply::text(200, std::move(body)));
    }

    std::int64_t count(const char* sql) { return selectInt(db.db(), sql); }

    TestDatabase db;
    FakeHttpServer lists;
    FakeHttpServer location;
    std::shared_ptr<HttpRepository> http = std::make_shared<HttpRepository>(
        HttpRepository::Options{.publicIpHost = "http://127.0.0.1:9",
                                .ipLocationHost = location.baseUrl().toStdString(),
                                .logCollectionHost = "http://127.0.0.1:9",
                                .pushPassword = "unused"});
    std::shared_ptr<ScriptedNetwork> network = std::make_shared<ScriptedNetwork>(http);
    std::shared_ptr<FakeDnsResolver> dns = std::make_shared<FakeDnsResolver>();
    std::shared_ptr<OwnLinkCodec> codec = std::make_shared<OwnLinkCodec>(testLinkKey);
    std::shared_ptr<FakeCrashReporter> crashReporter = std::make_shared<FakeCrashReporter>();
    std::shared_ptr<LinkImporter> importer = makeImporter();
};

// A share link the parser and the core accept, one server per number.
inline std::string vlessLink(int n, const std::string& host = {}) {
    const std::string address =
        host.empty() ? "10.0." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1) : host;
    return "vless://7f3c1c5e-1d2b-4c3a-9e8f-0a1b2c3d4e5f@" + address +
           ":443?encryption=none&security=tls&type=tcp#server-" + std::to_string(n);
}

// The link with a remark of the user's own: the same server (address, port and protocol).
inline std::string renamed(const std::string& link, const std::string& remark) {
    return link.substr(0, link.find('#')) + "#" + remark;
}

// `count` links from number `first` on, one a line.
inline std::string vlessLinks(int count, const char* separator = "\n", int first = 0) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += (i ? separator : "") + vlessLink(first + i);
    }
    return text;
}
