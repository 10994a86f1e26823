#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include "platform/core_host/loopback_ports.h"
#include "platform/core_host/site_fetcher.h"
#include "support/endless_reply_server.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"

namespace {

QNetworkAccessManager& directManager() {
    static QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    return manager;
}

bool siteAnswers(const QUrl& url, std::chrono::milliseconds timeout = 3s) {
    return runTask(SiteFetcher::answers(directManager(), url, timeout), timeout + 10s);
}

// Any status is the site's answer, an error or a redirect too; no status is none.
TEST(SiteFetcherTest, AnyStatusIsAnAnswerAndNothingElseIs) {
    FakeHttpServer site;
    LoopbackPorts ports;
    const int dead = ports.take().value();
    FakeHttpServer::Reply moved = FakeHttpServer::Reply::text(302, {});
    moved.headers = {{"Location", "http://127.0.0.1:9/elsewhere"}};
    const struct {
        const char* path;
        FakeHttpServer::Reply reply;
        bool expected;
    } cases[] = {
        {"/ok", FakeHttpServer::Reply::text(200, "ok"), true},
        {"/empty", FakeHttpServer::Reply::text(204, {}), true},
        {"/down", FakeHttpServer::Reply::text(503, "down"), true},
        {"/moved", moved, true},
        {"/stalled", FakeHttpServer::Reply::stalled(), false},
        {"/closed", FakeHttpServer::Reply::closed(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        site.setReply(QString::fromLatin1(c.path), c.reply);
        EXPECT_EQ(siteAnswers(QUrl(site.url(QString::fromLatin1(c.path))), 1500ms), c.expected);
    }
    EXPECT_FALSE(siteAnswers(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(dead))));
    ports.release(dead);
}

// A site whose body never ends is answered by its head: nothing waits for the body, and the
// connection is closed rather than read for the whole time-out.
TEST(SiteFetcherTest, AnEndlessBodyIsAnsweredByItsHeadAndItsConnectionClosed) {
    EndlessReplyServer site(64 * 1024);
    EXPECT_TRUE(siteAnswers(QUrl(site.url()), 30s));
    EXPECT_TRUE(pollUntil([&] { return site.clientClosed(); }, 30s));
}

}  // namespace
