// The tray icon on a real X server whose tray starts after the application, as a panel often does
// at login: the icon docks once the tray is there, and its tooltip and picture follow the
// connection. Runs under xvfb-run (LateTray.UnderXvfb; the pictures land in
// test-output/tray/xcb); on the offscreen platform, which has no tray, it is skipped.

#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include "base/async/clock.h"
#include "feature/app/ui/desktop_app_manager.h"
#include "feature/app/ui/qt_system_tray.h"
#include "feature/app/ui/xembed_tray_host.h"
#include "l10n/app_localizations.h"
#include "support/event_loop.h"
#include "support/test_paths.h"
#include "view/theme/app_colors.h"

namespace {

// Qt's window of the icon, which the tray embeds and which shows the tooltip on a hover.
QWidget* trayIconWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("QSystemTrayIconSys")) {
            return widget;
        }
    }
    return nullptr;
}

bool shows(const QImage& image, QRgb colour) {
    const QColor wanted = QColor::fromRgba(colour);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - wanted.red()) < 16 &&
                std::abs(pixel.green() - wanted.green()) < 16 &&
                std::abs(pixel.blue() - wanted.blue()) < 16) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

TEST(LateTray, TheIconDocksWhenATrayAppearsAndFollowsTheConnection) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        GTEST_SKIP() << "needs an X server";
    }
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the X server has a tray already";
    const QString dir = testBuildPath(u"/test-output/tray/xcb");
    QDir().mkpath(dir);

    StateController<StartButtonState> button{StartButtonState{}};
    const auto connection =
        std::make_shared<StateController<VpnConnectorState>>(VpnConnectorState{});
    DesktopAppManager manager({
        .startButtonState = button,
        .tray = std::make_unique<QtSystemTray>(Clock::system()),
        .trayIconPath = QStringLiteral(":/assets/skarnelio_logo.svg"),
    });
    runTask(manager.initTrayManager(lookupAppLocalizations("en"), [] {}));
    manager.followConnection(connection);
    // Long enough for the tray to have looked for a host and found none.
    runFor(QtSystemTray::lookInterval + 500ms);
    EXPECT_FALSE(trayIconWindow());

    auto host = std::make_unique<XEmbedTrayHost>();
    ASSERT_TRUE(runUntil([&] { return !host->dockedIcons().empty(); }, 30s));
    QWidget* icon = trayIconWindow();
    ASSERT_TRUE(icon);
    EXPECT_EQ(host->dockedIcons(),
              std::vector<std::uint32_t>{static_cast<std::uint32_t>(icon->winId())});

    struct Case {
        const char* name;
        StartButtonState button;
        VpnConnectorState connection;
        QString toolTip;
        QRgb badge;  // 0: the logo alone
    };
    const Case cases[] = {
        {"idle", {}, {}, QStringLiteral("skarnelio\nNot connected"), 0},
        {"connecting",
         {StartButtonStatus::connecting, true},
         {.state = VpnState::starting},
         QStringLiteral("skarnelio\nConnecting…"),
         TrayBadge::connecting},
        {"connected",
         {StartButtonStatus::connected, false},
         {.state = VpnState::started},
         QStringLiteral("skarnelio\nConnected"),
         TrayBadge::connected},
        {"lost",
         {},
         {.connectionLost = true},
         QStringLiteral("skarnelio\nConnection lost"),
         AppColors::error},
    };
    const QRgb badges[] = {TrayBadge::connecting, TrayBadge::connected, AppColors::error};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button.setState(c.button);
        connection->setState(c.connection);
        runFor(300ms);
        EXPECT_EQ(icon->toolTip(), c.toolTip);
        // What the tray's window shows, as the panel draws it.
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(host->window())
                                 .toImage()
                                 .copy(0, 0, XEmbedTrayHost::iconSide, XEmbedTrayHost::iconSide);
        EXPECT_TRUE(shown.save(dir + QStringLiteral("/tray_%1.png").arg(QLatin1String(c.name))));
        for (const QRgb badge : badges) {
            EXPECT_EQ(shows(shown, badge), badge == c.badge) << std::hex << badge;
        }
    }

    // A panel that ends and starts again takes the icon up again.
    host.reset();
    runFor(500ms);
    host = std::make_unique<XEmbedTrayHost>();
    EXPECT_TRUE(runUntil([&] { return !host->dockedIcons().empty(); }, 30s));
}
