#include "feature/home/servers/ui/server_list_view.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "feature/home/servers/server_tests_running.h"
#include "feature/home/servers/ui/server_list_model.h"
#include "support/event_loop.h"
#include "view/theme/app_colors.h"
#include "view/view_test_window.h"

namespace {

// Near enough to be the colour under a row's hover light or the spinner's smoothing.
bool near(const QColor& pixel, QRgb colour) {
    const QColor wanted = QColor::fromRgba(colour);
    return qAbs(pixel.red() - wanted.red()) < 30 && qAbs(pixel.green() - wanted.green()) < 30 &&
           qAbs(pixel.blue() - wanted.blue()) < 30;
}

// How many pixels of the accent colour (the spinner's) the row's trailing end shows.
int accentPixels(ServerListView& view, int row) {
    const QImage picture = view.viewport()->grab().toImage();
    const QRect rect = view.visualRect(view.serverModel()->index(row));
    int count = 0;
    for (int x = rect.right() - 120; x <= rect.right(); ++x) {
        for (int y = rect.top(); y <= rect.top() + rect.height() / 2; ++y) {
            if (near(picture.pixelColor(x, y), AppColors::accent)) {
                ++count;
            }
        }
    }
    return count;
}

}  // namespace

// A row whose server is under its own test turns a spinner where its figure stands, and shows the
// figure again when the test has ended; the other rows keep their figures throughout.
TEST(ServerListView, ARowUnderTestShowsASpinnerUntilTheTestEnds) {
    installTheme();
    auto window = makeThemedWindow({600, 400});
    auto rows = std::make_shared<std::vector<VpnWithStatus>>(2);
    for (std::size_t i = 0; i < rows->size(); ++i) {
        (*rows)[i].vpn.id = "server-" + std::to_string(i);
        (*rows)[i].vpn.country = "de";
        (*rows)[i].status = VpnStatus{.speed = 120, .status = true};
    }
    auto* view = new ServerListView({.ownDelay = true, .menuButton = true}, false, window.get());
    view->serverModel()->setRows(rows, {&(*rows)[0], &(*rows)[1]});
    view->setGeometry(window->rect());
    view->show();
    auto tests = std::make_shared<ServerTestsRunning>();
    view->followTests(tests);
    processEvents();
    EXPECT_EQ(accentPixels(*view, 1), 0);

    tests->begin("server-1");
    processEvents();
    EXPECT_GT(accentPixels(*view, 1), 10);
    EXPECT_EQ(accentPixels(*view, 0), 0);

    tests->end("server-1");
    processEvents();
    EXPECT_EQ(accentPixels(*view, 1), 0);
}

// The row of the server in use carries the mark at its leading edge (the right one in a
// right-to-left language), and the mark moves when another server comes into use. The row under
// the pointer is lit a little, mark and all.
TEST(ServerListView, TheRowOfTheServerInUseIsMarked) {
    installTheme();
    auto window = makeThemedWindow({600, 400});
    auto rows = std::make_shared<std::vector<VpnWithStatus>>(2);
    for (std::size_t i = 0; i < rows->size(); ++i) {
        (*rows)[i].vpn.id = "server-" + std::to_string(i);
        (*rows)[i].vpn.country = "de";
    }
    auto* view = new ServerListView({}, false, window.get());
    view->serverModel()->setRows(rows, {&(*rows)[0], &(*rows)[1]});
    view->setGeometry(window->rect());
    view->show();
    processEvents();
    // Whether the row's edge at the start (or the end) of the reading direction shows the mark.
    const auto marked = [&](int row, Qt::LayoutDirection direction, bool leading = true) {
        view->setLayoutDirection(direction);
        const QImage picture = view->viewport()->grab().toImage();
        const QRect rect = view->visualRect(view->serverModel()->index(row));
        const int x =
            (direction == Qt::LeftToRight) == leading ? rect.left() + 1 : rect.right() - 1;
        const QColor pixel = picture.pixelColor(x, rect.center().y());
        // The whole row's tint is the same colour, faint.
        return pixel.alpha() == 255 && near(pixel, AppColors::secondAccent);
    };
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        view->markServerInUse(std::nullopt);
        processEvents();
        EXPECT_EQ(view->rowInUse(), std::nullopt);
        EXPECT_FALSE(marked(0, direction));
        EXPECT_FALSE(marked(1, direction));

        view->markServerInUse((*rows)[1].vpn.id);
        processEvents();
        EXPECT_EQ(view->rowInUse(), 1);
        EXPECT_FALSE(marked(0, direction));
        EXPECT_TRUE(marked(1, direction));
        EXPECT_FALSE(marked(1, direction, false));

        view->markServerInUse((*rows)[0].vpn.id);
        processEvents();
        EXPECT_EQ(view->rowInUse(), 0);
        EXPECT_TRUE(marked(0, direction));
        EXPECT_FALSE(marked(0, direction, false));
        EXPECT_FALSE(marked(1, direction));
    }
}
