#include "feature/home/servers/ui/fast_servers_dialog.h"

#include <gtest/gtest.h>
#include <QTest>
#include <QToolButton>

#include "feature/home/servers/fast_servers_dialog_shown.h"
#include "feature/home/servers/ui/server_row_button.h"
#include "support/event_loop.h"
#include "view/view_test_window.h"

namespace {

VpnWithStatus server(int n) {
    VpnWithStatus row;
    row.vpn.id = "fast-" + std::to_string(n);
    row.vpn.country = "de";
    row.vpn.ip = "192.0.2." + std::to_string(n);
    row.status = VpnStatus{.speed = 0, .status = true};
    row.status->yourSpeed = 40.0 + n;
    return row;
}

std::vector<VpnWithStatus> servers(int count) {
    std::vector<VpnWithStatus> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back(server(i));
    }
    return rows;
}

// The dialog's host over a tester state the test publishes, recording what it asks for.
class FastServersDialogTest : public ::testing::Test {
protected:
    FastServersDialogTest() {
        installTheme();
        window = makeThemedWindow({800, 700});
        new FastServersDialog(
            {
                .tester = tester,
                .shown = shown,
                .clearBestServers =
                    [this] {
                        ++clears;
                        tester->setState(
                            tester->state().copyWith({.bestVPNServers = std::nullopt}));
                    },
                .nextStep = [this] { ++steps; },
                .pick = [this](const VpnWithStatus& row) { picked.push_back(*row.vpn.id); },
                .noneAnswered = [this] { ++noneAnswered; },
            },
            window.get());
    }

    // A search's result as the tester publishes it: the flag cleared just before.
    void publish(int count) {
        shown->isShown = false;
        tester->setState(
            tester->state().copyWith({.bestVPNServers = std::optional(servers(count))}));
    }

    QWidget* dialog() const {
        return window->findChild<QWidget*>(QStringLiteral("fastServersDialog"));
    }

    std::vector<std::string> shownIds() const {
        std::vector<std::string> ids;
        for (const auto* row : dialog()->findChildren<ServerRowButton*>()) {
            ids.push_back(*row->server().vpn.id);
        }
        return ids;
    }

    void waitUntilClosed() {
        EXPECT_TRUE(runUntil([this] { return dialog() == nullptr; }));
        processEvents();
    }

    std::shared_ptr<StateController<SpeedTesterState>> tester =
        std::make_shared<StateController<SpeedTesterState>>(SpeedTesterState{});
    std::shared_ptr<FastServersDialogShown> shown = std::make_shared<FastServersDialogShown>();
    std::unique_ptr<QWidget> window;
    int clears = 0;
    int steps = 0;
    int noneAnswered = 0;
    std::vector<std::string> picked;
};

}  // namespace

// A result opens the dialog once, after the frame, with the four fastest and the tutorial moved
// on; other changes of the state while it is open open no second one.
TEST_F(FastServersDialogTest, OpensOncePerResultWithTheFirstFour) {
    tester->setState({.progress = 40});
    publish(0);
    processEvents();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(shown->isShown);

    publish(6);
    EXPECT_TRUE(shown->isShown);
    EXPECT_EQ(dialog(), nullptr);  // not before the frame has ended
    ASSERT_TRUE(runUntil([this] { return dialog() != nullptr; }));
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"fast-0", "fast-1", "fast-2", "fast-3"}));
    EXPECT_EQ(dialog()->findChild<QWidget*>(QStringLiteral("fastServerRow")),
              dialog()->findChildren<ServerRowButton*>().front());

    tester->setState(tester->state().copyWith({.progress = 50}));
    processEvents();
    EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("fastServersDialog")).size(), 1u);
    EXPECT_EQ(steps, 1);
}

// The close button and a pick both take the result back and let the next result open the dialog;
// a pick hands on the row tapped, a close hands on nothing.
TEST_F(FastServersDialogTest, CloseAndPickClearTheResultAndResetTheFlag) {
    publish(3);
    ASSERT_TRUE(runUntil([this] { return dialog() != nullptr; }));
    dialog()->findChild<QToolButton*>(QStringLiteral("close"))->click();
    waitUntilClosed();
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(shown->isShown);
    EXPECT_FALSE(tester->state().bestVPNServers);
    EXPECT_TRUE(picked.empty());

    publish(3);
    ASSERT_TRUE(runUntil([this] { return dialog() != nullptr; }));
    auto* second = dialog()->findChildren<ServerRowButton*>().at(1);
    QTest::mouseClick(second, Qt::LeftButton);
    waitUntilClosed();
    EXPECT_EQ(clears, 2);
    EXPECT_FALSE(shown->isShown);
    EXPECT_FALSE(tester->state().bestVPNServers);
    EXPECT_EQ(picked, (std::vector<std::string>{"fast-1"}));
    EXPECT_EQ(steps, 2);
}

// While the flag is set (a dialog scheduled or open elsewhere), a result opens nothing.
TEST_F(FastServersDialogTest, NoDialogWhileTheFlagIsSet) {
    shown->isShown = true;
    tester->setState(tester->state().copyWith({.bestVPNServers = std::optional(servers(4))}));
    processEvents();
    processEvents();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(clears, 0);
}

// A search in which no server answered says so once, opens no dialog and takes the empty result
// back; a search with servers says nothing of the kind.
TEST_F(FastServersDialogTest, ASearchWithoutALiveServerIsToldOnce) {
    publish(0);
    tester->setState(tester->state().copyWith({.progress = 10}));
    ASSERT_TRUE(runUntil([this] { return noneAnswered > 0; }));
    processEvents();
    EXPECT_EQ(noneAnswered, 1);
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(tester->state().bestVPNServers);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(steps, 0);

    publish(2);
    ASSERT_TRUE(runUntil([this] { return dialog() != nullptr; }));
    EXPECT_EQ(noneAnswered, 1);
}
