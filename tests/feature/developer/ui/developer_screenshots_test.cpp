/*
 * Takes pictures of the developer pages in a themed window and checks, in the pixels or in the
 * shown lines, that the content is really there. One test walks the developer page from locked to
 * open; the other runs a real core, sends a request through it and feeds its output to the log
 * viewer. Both go through a shared helper that puts the page in the window, waits until the window
 * is exposed and saves the picture as a PNG.
 */
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "feature/developer/auth_debug_portal_notifier.h"
#include "feature/developer/debug_log_file_repository_notifier.h"
#include "feature/developer/developer_test_bed.h"
#include "feature/developer/ui/debug_item.h"
#include "feature/developer/ui/debug_overlay_page.h"
#include "feature/developer/ui/log_file_page.h"
#include "platform/fake/fake_share_service.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/proxy_core/child_process.h"
#include "support/proxy_core/loopback.h"
#include "support/proxy_core/proxy_fetch.h"
#include "support/proxy_core/v2ray_core.h"
#include "support/test_clock.h"
#include "support/test_paths.h"
#include "view/view_test_window.h"

namespace {

// Offscreen pictures, or a real X window's under Xvfb.
QString outputFolder() {
    // The platform name in the path keeps the pictures of an offscreen run apart from those of an
    // X run.
    const QString dir = testBuildPath(u"/test-output/developer/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    return dir;
}

// Shows the page alone in a themed window and takes the window's picture.
QImage shoot(QWidget& window, QWidget* page, const char* name) {
    // The layout makes the window the page's parent, so the window deletes it. Call this once per
    // window, because a widget takes a single top-level layout.
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    processEvents();
    const QImage picture = window.grab().toImage();
    EXPECT_TRUE(picture.save(outputFolder() + QStringLiteral("/%1.png").arg(QLatin1String(name))));
    return picture;
}

// Whether the rectangle holds pixels that stand out from its background (its right end, where
// no text reaches): the drawn text.
bool holdsText(const QImage& picture, const QRect& area) {
    // Window coordinates are used as image pixels, which match at a device pixel ratio of 1. With
    // a background grey of 30 a brighter pixel counts from 91 up, and at least 21 such pixels are
    // needed, so a few stray ones do not pass as text.
    const int background = qGray(picture.pixel(area.right() - 2, area.center().y()));
    int standingOut = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            standingOut += std::abs(qGray(picture.pixel(x, y)) - background) > 60 ? 1 : 0;
        }
    }
    return standingOut > 20;
}

TEST(DeveloperScreenshots, DeveloperPageLockedAndOpen) {
    installTheme();
    DeveloperTestBed bed;
    bed.container.overrideWithValue(developerAccessCodeProvider,
                                    std::make_shared<std::string>("K@204518q"));
    auto window = makeThemedWindow({800, 700});
    auto* page = new DebugOverlayPage(bed.container, bed.database.clock, bed.folder());
    shoot(*window, page, "debug_page_locked");
    EXPECT_TRUE(page->passwordField()->isVisible());

    page->passwordField()->setText(QStringLiteral("K@204518q"));
    processEvents();
    const QImage picture = window->grab().toImage();
    ASSERT_TRUE(picture.save(outputFolder() + QStringLiteral("/debug_page.png")));
    // The first entries stand in the window one under the other, each with its text.
    int previousBottom = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        const DebugItem* item = page->entries()[i];
        ASSERT_TRUE(item->isVisible());
        const QRect area(item->mapTo(window.get(), QPoint(0, 0)), item->size());
        // QRect's bottom() is the last row inside, so entries that touch pass (top is bottom + 1)
        // and an overlap of one pixel fails.
        EXPECT_GT(area.top(), previousBottom) << i;
        EXPECT_LT(area.bottom(), picture.height()) << i;
        EXPECT_TRUE(holdsText(picture, area)) << item->title().toStdString();
        previousBottom = area.bottom();
    }
    // The three lines of the dates fit their row.
    const DebugItem* dates = page->entries()[8];
    const QRect datesArea(dates->mapTo(window.get(), QPoint(0, 0)), dates->size());
    EXPECT_GE(dates->height(), 3 * dates->fontMetrics().height() + 20);
    EXPECT_LT(datesArea.bottom(), picture.height());
    // The divider rows between the entries stay free of text.
    const DebugItem* first = page->entries()[0];
    // A strip one pixel high just under the first entry. Its background is sampled from the strip
    // itself, so a divider of one colour does not count as text.
    const QRect below(first->mapTo(window.get(), QPoint(0, first->height())),
                      QSize(first->width(), 1));
    EXPECT_FALSE(holdsText(picture, below));
}

TEST(DeveloperScreenshots, CoreLogViewerWithRealCoreOutput) {
    installTheme();
    FakeHttpServer server;
    server.setReply(QStringLiteral("/hello"), FakeHttpServer::Reply::json(200, R"({"ok":true})"));
    const std::uint16_t socksPort = freeLoopbackPort();
    const std::string configuration =
        R"({"log":{"loglevel":"info"},"inbounds":[{"listen":"127.0.0.1","port":)" +
        std::to_string(socksPort) +
        R"(,"protocol":"socks","settings":{"auth":"noauth"}}],)"
        R"("outbounds":[{"protocol":"freedom","tag":"direct"}]})";
    const auto core = V2RayCore::start(configuration);
    // The port is picked before the core starts, so the request must wait until the core listens
    // on it.
    ASSERT_TRUE(waitUntilListening(socksPort));
    const auto fetched = fetchThroughProxy(server.url(QStringLiteral("/hello")).toStdString(),
                                           QNetworkProxy::Socks5Proxy, socksPort);
    ASSERT_TRUE(fetched.ok) << fetched.error;
    // The core's output arrives on its own time, so the copy is taken once the accepted line is in
    // it.
    ASSERT_TRUE(runUntil([&] { return core->output().contains("accepted"); }));
    const QByteArray output = core->output();
    core->stop();

    DeveloperTestBed bed;
    const QString path = QDir(bed.folder()).filePath(QStringLiteral("core.log"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(output);
    file.close();
    TestClock clock;
    auto notifier = std::make_shared<DebugLogFileRepositoryNotifier>(clock, path);
    notifier->start();
    FakeShareService share;
    // Declared after the clock, the notifier and the share service so that the window, and the
    // page in it, is destroyed before them.
    auto window = makeThemedWindow({800, 700});
    auto* page = new LogFilePage(notifier, share);
    shoot(*window, page, "core_log_viewer");

    const QStringList lines = page->shownLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().contains(QStringLiteral("V2Ray"))) << lines.first().toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        // The match stops just before the port, which the fake server supplies.
        return line.contains(QStringLiteral("accepted tcp:127.0.0.1:"));
    })) << output.toStdString();
}

}  // namespace
