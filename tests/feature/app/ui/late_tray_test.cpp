// The tray icon on a real X server whose tray starts after the application, as a panel often does
// at login: the icon docks once the tray is there, and its tooltip and picture follow the
// connection. Runs under Xvfb (LateTray.UnderXvfb; the pictures land in
// test-output/tray/xcb); on the offscreen platform, which has no tray, it is skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include "feature/app/ui/desktop_app_manager.h"
#include "feature/app/ui/qt_system_tray.h"
#include "feature/app/ui/xembed_tray_host.h"
#include "l10n/app_localizations.h"
#include "support/event_loop.h"
#include "support/test_clock.h"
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
    TestClock clock;
    DesktopAppManager manager({
        .startButtonState = button,
        .tray = std::make_unique<QtSystemTray>(clock),
        .trayIconPath = QStringLiteral(":/assets/skarnelio_logo.svg"),
    });
    runTask(manager.initTrayManager(lookupAppLocalizations("en"), [] {}));
    manager.followConnection(connection);
    // The tray looks for a host, finds none and looks again later.
    clock.advance(QtSystemTray::lookInterval);
    processEvents();
    EXPECT_EQ(clock.sleeperCount(), 1u);
    EXPECT_FALSE(trayIconWindow());

    auto host = std::make_unique<XEmbedTrayHost>();
    // The icon Qt shows, and the only one the tray holds.
    const auto docked = [&] {
        const QWidget* icon = trayIconWindow();
        return icon && host->dockedIcons() ==
                           std::vector<std::uint32_t>{static_cast<std::uint32_t>(icon->winId())};
    };
    // One of the next looks finds it. A look before the tray's announcement has reached Qt
    // docks a first window of the icon, which Qt replaces by another once it arrives.
    ASSERT_TRUE(runUntil(
        [&] {
            clock.advance(QtSystemTray::lookInterval);
            return docked();
        },
        30s));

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
    // What the tray's window shows, as the panel draws it.
    const auto drawn = [&] {
        return QGuiApplication::primaryScreen()
            ->grabWindow(host->window())
            .toImage()
            .copy(0, 0, XEmbedTrayHost::iconSide, XEmbedTrayHost::iconSide);
    };
    const auto showsOnly = [&](const QImage& image, QRgb wanted) {
        return std::all_of(std::begin(badges), std::end(badges),
                           [&](QRgb badge) { return shows(image, badge) == (badge == wanted); });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button.setState(c.button);
        connection->setState(c.connection);
        // The icon is drawn again on its window, and the panel shows it, a few turns later.
        QImage shown;
        EXPECT_TRUE(runUntil(
            [&] {
                shown = drawn();
                return docked() && trayIconWindow()->toolTip() == c.toolTip &&
                       showsOnly(shown, c.badge);
            },
            30s));
        ASSERT_TRUE(docked());
        EXPECT_EQ(trayIconWindow()->toolTip(), c.toolTip);
        EXPECT_TRUE(shown.save(dir + QStringLiteral("/tray_%1.png").arg(QLatin1String(c.name))));
        for (const QRgb badge : badges) {
            EXPECT_EQ(shows(shown, badge), badge == c.badge) << std::hex << badge;
        }
    }

    // A panel that ends and starts again takes the icon up again.
    host.reset();
    ASSERT_TRUE(runUntil([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 30s));
    host = std::make_unique<XEmbedTrayHost>();
    EXPECT_TRUE(runUntil(docked, 30s));
}
