#include "core/services/matomo_analytics_repository.h"

#include <gtest/gtest.h>

#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/log_capture.h"

namespace {

const QString endpoint = QStringLiteral("/matomo.php");

class MatomoAnalyticsRepositoryTest : public ::testing::Test {
protected:
    MatomoAnalyticsRepositoryTest() {
        server.setReply(endpoint, FakeHttpServer::Reply::text(204, {}));
    }

    std::shared_ptr<AnalyticsRepository> start() {
        auto analytics = AnalyticsRepository::init(server.baseUrl().toStdString());
        EXPECT_TRUE(runUntil([&] { return server.requestsTo(endpoint).size() == 1; }));
        return analytics;
    }

    FakeHttpServer server;
};

// Every record names the site, asks for no tracking image and carries nothing that identifies
// the device or the visitor.
void expectCommonParameters(const FakeHttpServer::Request& request) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.queryValue(QStringLiteral("idsite")), QStringLiteral("1"));
    EXPECT_EQ(request.queryValue(QStringLiteral("rec")), QStringLiteral("1"));
    EXPECT_EQ(request.queryValue(QStringLiteral("send_image")), QStringLiteral("0"));
    for (const auto& key : {"_id", "cid", "uid", "_idts", "cdt"}) {
        EXPECT_FALSE(request.query.hasQueryItem(QString::fromLatin1(key))) << key;
    }
}

}  // namespace

// Starting the service records exactly one page view of the application's start.
TEST_F(MatomoAnalyticsRepositoryTest, InitSendsOnePageView) {
    const auto analytics = start();
    ASSERT_TRUE(runUntil([&] { return !server.requestsTo(endpoint).empty(); }, 30s));
    ASSERT_TRUE(runUntilSpawnedTasksEnd());
    const auto requests = server.requestsTo(endpoint);
    ASSERT_EQ(requests.size(), 1u);
    expectCommonParameters(requests[0]);
    EXPECT_EQ(requests[0].queryValue(QStringLiteral("action_name")), QStringLiteral("openApp"));
    EXPECT_EQ(requests[0].queryValue(QStringLiteral("url")),
              QStringLiteral("app://skarnelio/MainActivity"));
    EXPECT_FALSE(requests[0].query.hasQueryItem(QStringLiteral("e_c")));
}

// An event carries its category and action as given, characters of the query syntax included.
TEST_F(MatomoAnalyticsRepositoryTest, EventsCarryCategoryAndAction) {
    const auto analytics = start();
    analytics->trackEvent("AdsScreen", "page");
    analytics->trackEvent("a&b=c d+e", "ü/?#");
    ASSERT_TRUE(runUntil([&] { return server.requestsTo(endpoint).size() == 3; }));
    const auto requests = server.requestsTo(endpoint);
    const std::pair<QString, QString> expected[] = {
        {QStringLiteral("AdsScreen"), QStringLiteral("page")},
        {QStringLiteral("a&b=c d+e"), QStringLiteral("ü/?#")},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        expectCommonParameters(requests[i + 1]);
        EXPECT_EQ(requests[i + 1].queryValue(QStringLiteral("e_c")), expected[i].first);
        EXPECT_EQ(requests[i + 1].queryValue(QStringLiteral("e_a")), expected[i].second);
        EXPECT_FALSE(requests[i + 1].query.hasQueryItem(QStringLiteral("action_name")));
    }
}

// An analytics host that fails or cannot be reached is no error of the application: the record is
// dropped with a FINE line and nothing reaches the guarded zone.
TEST_F(MatomoAnalyticsRepositoryTest, FailedRecordsAreDropped) {
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "500" : "refused");
        LogCapture logs;
        FakeHttpServer failing;
        failing.setReply(endpoint, FakeHttpServer::Reply::text(500, "no"));
        const auto host = failing.baseUrl().toStdString();
        if (!reachable) {
            failing.close();
        }
        const auto analytics = AnalyticsRepository::init(host);
        analytics->trackEvent("AdsScreen", "page");
        ASSERT_TRUE(runUntil([&] {
            return logs.matching(LogLevel::Fine, "Analytics record not sent").size() == 2;
        })) << logs.dump();
        EXPECT_TRUE(logs.matching(LogLevel::Severe).empty()) << logs.dump();
    }
}
