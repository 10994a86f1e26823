#include "feature/home/ui/home_screen.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QDir>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "feature/auth/auth_notifier.h"
#include "feature/connection/server_switch_announcer.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/home/ui/home_drawer.h"
#include "feature/home/ui/main_tab.h"
#include "feature/profile/ui/profile_tab.h"
#include "feature/start_button/start_button_picture.h"
#include "feature/start_button/start_button_state.h"
#include "feature/start_button/ui/start_button.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "support/test_clock.h"
#include "support/test_paths.h"
#include "view/snack_bar/snack_bar_host.h"
#include "view/theme/app_colors.h"
#include "view/view_test_window.h"
#include "view/widgets/text_label.h"

namespace {

Vpn germanServer() {
    Vpn vpn;
    vpn.id = "7";
    vpn.ip = "203.0.113.9";
    vpn.port = 443;
    vpn.country = "de";
    vpn.city = "Berlin";
    vpn.remark = "Berlin office";
    return vpn;
}

// Whether everything inside `box` is shown whole: no two visible siblings overlap, each lies
// inside its parent, and each text has the height its lines need and is not cut with an ellipsis.
void expectShownWhole(QWidget* box, const std::string& what) {
    std::vector<QWidget*> containers{box};
    for (QWidget* inner : box->findChildren<QWidget*>()) {
        if (inner->isVisibleTo(box)) {
            containers.push_back(inner);
        }
    }
    for (QWidget* parent : containers) {
        std::vector<QWidget*> parts;
        for (QObject* child : parent->children()) {
            auto* part = qobject_cast<QWidget*>(child);
            if (part && !part->isWindow() && part->isVisibleTo(box)) {
                parts.push_back(part);
            }
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string name = what + ": " + parts[i]->metaObject()->className();
            EXPECT_TRUE(parent->rect().contains(parts[i]->geometry())) << name;
            if (auto* label = qobject_cast<TextLabel*>(parts[i])) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << name << " " << label->text().toStdString();
                EXPECT_TRUE(label->toolTip().isEmpty())
                    << name << " cut: " << label->text().toStdString();
            }
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                    << name << " overlaps " << parts[j]->metaObject()->className();
            }
        }
    }
}

// The label below `root` that shows `text`.
TextLabel* labelShowing(QWidget* root, const QString& text) {
    for (TextLabel* label : root->findChildren<TextLabel*>()) {
        if (label->text() == text) {
            return label;
        }
    }
    return nullptr;
}

// The first and last columns of `area` in which the picture differs clearly from the colour at
// its corner: where the text on a bar begins and ends.
std::pair<int, int> inkColumns(const QImage& picture, const QRect& area) {
    const QColor ground = picture.pixelColor(area.topLeft() + QPoint(2, 2));
    int first = -1;
    int last = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                    std::abs(c.blue() - ground.blue()) >
                120) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// The shell over state holders the test sets, recording what the drawer asks for.
class HomeScreenTest : public ::testing::Test {
protected:
    HomeScreenTest() { installTheme(); }

    HomeScreen& make(int width, QString lanLine = {}) {
        HomeScreen::Context context{
            .tabs = tabs,
            .current = current,
            .connector = connector,
            .startButton = buttonState,
            .auth = std::make_shared<AuthNotifier>(nullptr, nullptr),
            .clock = &clock,
            .stopTest = [this] { ++stops; },
            .addServer = [this] { opened.push_back(QStringLiteral("/add-server")); },
            .pressStart = [this](QWidget* from) { presses.push_back(from); },
            .setUpTray = [this](QWidget* from) { trays.push_back(from); },
            .reviewPrompt = [this] { ++reviewPrompts; },
            .version = QStringLiteral("1.0.0"),
            .lanLine = std::move(lanLine),
        };
        context.drawer = {
            .open = [this](const QString& where) { opened.push_back(where); },
            .runTest = [this](const std::string& mode) { tests.push_back(mode); },
            .resetNetwork = [this] { ++resets; },
            .rateApp = [this] { ++ratings; },
            .startTutorial = [this] { ++tutorials; },
            .copy = [this](const QString& text) { copied = text; },
        };
        window = makeThemedWindow({width, 700});
        screen = new HomeScreen(std::move(context), window.get());
        screen->setGeometry(window->rect());
        screen->show();
        processEvents();
        return *screen;
    }

    // The window once it has painted: under Xvfb as the X server shows it.
    QImage windowPicture() {
        window->update();
        return ::windowPicture(window.get());
    }

    TestClock clock;
    std::shared_ptr<HomeTabNotifier> tabs = std::make_shared<HomeTabNotifier>();
    std::shared_ptr<StateController<CurrentVpnState>> current =
        std::make_shared<StateController<CurrentVpnState>>(CurrentVpnState{});
    std::shared_ptr<StateController<VpnConnectorState>> connector =
        std::make_shared<StateController<VpnConnectorState>>(VpnConnectorState{});
    std::shared_ptr<StateController<StartButtonState>> buttonState =
        std::make_shared<StateController<StartButtonState>>(StartButtonState{});
    std::unique_ptr<QWidget> window;
    HomeScreen* screen = nullptr;
    std::vector<QString> opened;
    std::vector<std::string> tests;
    std::vector<QWidget*> presses;
    std::vector<QWidget*> trays;
    QString copied;
    int stops = 0, resets = 0, ratings = 0, tutorials = 0, reviewPrompts = 0;
};

}  // namespace

// From 800 on the panel stands beside the body and stays when an entry opens a route; below it
// slides in from the menu button and closes after an entry.
TEST_F(HomeScreenTest, WideLayoutKeepsThePanelNarrowOneSlidesItIn) {
    HomeScreen& wide = make(800);
    EXPECT_TRUE(wide.isWide());
    EXPECT_FALSE(wide.menuButton()->isVisibleTo(&wide));
    EXPECT_TRUE(wide.drawer()->isVisibleTo(&wide));
    EXPECT_EQ(wide.drawer()->width(), 250);
    EXPECT_EQ(wide.mainTab()->mapTo(&wide, QPoint()).x(), 250);
    QTest::mouseClick(wide.drawer()->entries()[0], Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("/settings")});
    EXPECT_TRUE(wide.drawer()->isVisibleTo(&wide));

    HomeScreen& narrow = make(799);
    EXPECT_FALSE(narrow.isWide());
    EXPECT_FALSE(narrow.drawer()->isVisibleTo(&narrow));
    QTest::mouseClick(narrow.menuButton(), Qt::LeftButton);
    EXPECT_TRUE(narrow.isDrawerOpen());
    QTest::mouseClick(narrow.drawer()->entries()[8], Qt::LeftButton);
    EXPECT_EQ(opened.back(), QStringLiteral("/about"));
    EXPECT_FALSE(narrow.isDrawerOpen());
}

// The eleven entries in their order with their actions; the LAN line only when there is one.
TEST_F(HomeScreenTest, DrawerEntriesRunTheirActions) {
    HomeScreen& home =
        make(1000, QStringLiteral("SOCKS: 192.168.1.5:10808\nHTTP Proxy: 192.168.1.5:10809"));
    const auto& entries = home.drawer()->entries();
    ASSERT_EQ(entries.size(), 11u);
    const char* const texts[] = {"Settings",
                                 "Subscription Groups",
                                 "Ping Test",
                                 "Proxy Delay Test",
                                 "Download Speed Test",
                                 "Reset Network Settings to Default",
                                 "Rate & Review App",
                                 "Tutorial",
                                 "About",
                                 "Privacy Policy"};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        // A button reads "&" as the mark of a shortcut key and hides it.
        EXPECT_TRUE(QKeySequence::mnemonic(entries[i]->text()).isEmpty()) << i;
        EXPECT_EQ(entries[i]->text().replace(QStringLiteral("&&"), QStringLiteral("&")),
                  QString::fromUtf8(texts[i]))
            << i;
        QTest::mouseClick(entries[i], Qt::LeftButton);
    }
    QTest::mouseClick(entries[10], Qt::LeftButton);
    EXPECT_EQ(opened,
              (std::vector<QString>{QStringLiteral("/settings"), QStringLiteral("/subscription"),
                                    QStringLiteral("/about"), QStringLiteral("/privacy")}));
    EXPECT_EQ(tests, (std::vector<std::string>{"tcp", "ping", "http"}));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(ratings, 1);
    EXPECT_EQ(tutorials, 1);
    EXPECT_EQ(copied, entries[10]->text());

    HomeScreen& withoutLan = make(1000);
    EXPECT_EQ(withoutLan.drawer()->entries().size(), 10u);
}

// The bar selects its tab, the tab state shows its tab, and the server card leads to the servers.
TEST_F(HomeScreenTest, BottomBarAndTabStateShowTheSameTab) {
    HomeScreen& home = make(900);
    EXPECT_EQ(home.currentTab(), home.mainTab());
    QTest::mouseClick(home.barItem(2), Qt::LeftButton);
    EXPECT_EQ(tabs->state(), HomeTab::profile);
    EXPECT_TRUE(qobject_cast<ProfileTab*>(home.currentTab()));
    EXPECT_TRUE(home.barItem(2)->isChecked());
    EXPECT_FALSE(home.barItem(0)->isChecked());
    tabs->select(HomeTab::main);
    EXPECT_EQ(home.currentTab(), home.mainTab());

    current->setState(CurrentVpnState{.vpn = germanServer()});
    processEvents();
    QTest::mouseClick(home.mainTab()->serverCard(), Qt::LeftButton);
    EXPECT_EQ(tabs->state(), HomeTab::servers);
    QTest::mouseClick(home.addButton(), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("/add-server")});
}

// The strip shows only while a run goes on, with its stop control only in the middle of it.
TEST_F(HomeScreenTest, TestStripFollowsTheRun) {
    HomeScreen& home = make(900);
    EXPECT_FALSE(home.testStrip()->isVisibleTo(&home));
    home.showTester({.started = true});
    EXPECT_TRUE(home.testStrip()->isVisibleTo(&home));
    EXPECT_EQ(home.testStripText(), QStringLiteral("Finding the fastest VPNs started"));
    EXPECT_FALSE(home.stopButton()->isVisibleTo(&home));
    home.showTester({.started = true, .progress = 37});
    EXPECT_EQ(home.testStripText(), QStringLiteral("Progress 37%"));
    QTest::mouseClick(home.stopButton(), Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    home.showTester({.started = true, .progress = 100});
    EXPECT_FALSE(home.stopButton()->isVisibleTo(&home));
    home.showTester({});
    EXPECT_FALSE(home.testStrip()->isVisibleTo(&home));
}

// Without a current server the main tab shows no figures; with one, its place and the
// connection's numbers, "-" for the rates while not connected and "N/A" for a rate not known yet.
TEST_F(HomeScreenTest, MainTabShowsTheCurrentServerAndConnection) {
    HomeScreen& home = make(900);
    MainTab& tab = *home.mainTab();
    EXPECT_FALSE(tab.figures()->isVisibleTo(&tab));
    EXPECT_EQ(tab.durationText(), QStringLiteral("00:00:00"));
    EXPECT_EQ(tab.downloadText(), QStringLiteral("-"));

    current->setState(CurrentVpnState{.vpn = germanServer()});
    connector->setState(VpnConnectorState{.state = VpnState::started,
                                          .downStreamSpeed = 1.5 * 1048576,
                                          .duration = std::chrono::seconds(3725)});
    processEvents();
    EXPECT_TRUE(tab.figures()->isVisibleTo(&tab));
    EXPECT_EQ(tab.durationText(), QStringLiteral("01:02:05"));
    EXPECT_EQ(tab.downloadText(), QStringLiteral("1.5 MB/s"));
    EXPECT_EQ(tab.uploadText(), QStringLiteral("N/A"));
    EXPECT_EQ(tab.yourIpText(), QString::fromStdString(germanServer().yourIpDisplay()));
}

// The review prompt is asked once per showing, not on every redraw.
TEST_F(HomeScreenTest, ReviewPromptOncePerShowing) {
    HomeScreen& home = make(900);
    EXPECT_EQ(reviewPrompts, 1);
    tabs->select(HomeTab::profile);
    home.update();
    processEvents();
    EXPECT_EQ(reviewPrompts, 1);
    home.hide();
    home.show();
    EXPECT_EQ(reviewPrompts, 2);
}

// The start button presses from the screen; the tray is set up when the screen is made and again
// when the language changes (so its labels follow), not on every showing.
TEST_F(HomeScreenTest, StartButtonPressesAndTheTrayFollowsTheLanguage) {
    HomeScreen& home = make(900);
    QTest::mouseClick(home.mainTab()->startButton(), Qt::LeftButton);
    EXPECT_EQ(presses, std::vector<QWidget*>{&home});
    EXPECT_EQ(trays, std::vector<QWidget*>{&home});
    home.hide();
    home.show();
    processEvents();
    EXPECT_EQ(trays.size(), 1u);
    InterfaceLanguage::set("de");
    processEvents();
    EXPECT_EQ(trays.size(), 2u);
    InterfaceLanguage::set("en");
}

// The status line reads the start search's progress; the developer view's line shows under it
// only while the tester gives one.
TEST_F(HomeScreenTest, StatusLineFollowsTheStartSearch) {
    HomeScreen& home = make(900);
    MainTab& tab = *home.mainTab();
    home.showTester({.started = true, .progress = 40, .startClicked = true});
    EXPECT_EQ(tab.statusText(), QStringLiteral("Looking for the fastest VPN... 40%"));
    EXPECT_TRUE(tab.testLogText().isEmpty());
    home.showTester(
        {.started = true, .progress = 41, .startClicked = true, .testLog = "vmess 127.0.0.1:443"});
    EXPECT_EQ(tab.testLogText(), QStringLiteral("vmess 127.0.0.1:443"));
    home.showTester({.progress = 100});
    EXPECT_EQ(tab.statusText(), QStringLiteral("Stop connecting to the VPN"));
    EXPECT_TRUE(tab.testLogText().isEmpty());
}

// The bar's items carry the installed theme's apps, chart and person icons, drawn muted and, on
// the selected item, in the accent over a lighter pill, in either reading direction. Under
// Xvfb the pictures are what the X server shows of the window.
TEST_F(HomeScreenTest, BottomBarScreenshots) {
    const QString dir = testBuildPath(u"/test-output/home/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    HomeScreen& home = make(800);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(home.barItem(i)->icon().isNull()) << i;
    }
    const QColor accent = QColor::fromRgba(AppColors::secondAccent);
    // The share of the item's pixels near the accent colour.
    const auto accentShare = [&](const QImage& picture, QWidget* item) {
        const QRect area(item->mapTo(window.get(), QPoint()), item->size());
        int near = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                near += std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                                    std::abs(c.blue() - accent.blue()) <
                                60
                            ? 1
                            : 0;
            }
        }
        return static_cast<double>(near) / (area.width() * area.height());
    };
    for (const char* language : {"en", "fa"}) {
        InterfaceLanguage::set(language);
        for (const HomeTab tab : {HomeTab::main, HomeTab::servers}) {
            tabs->select(tab);
            const QImage picture = windowPicture();
            ASSERT_FALSE(picture.isNull());
            const int selected = static_cast<int>(tab);
            EXPECT_TRUE(picture.save(dir + QStringLiteral("/bottom_bar_%1_%2.png")
                                               .arg(selected)
                                               .arg(QLatin1String(language))));
            for (int i = 0; i < 3; ++i) {
                const double share = accentShare(picture, home.barItem(i));
                if (i == selected) {
                    EXPECT_GT(share, 0.01) << language << " item " << i;
                } else {
                    EXPECT_LT(share, 0.001) << language << " item " << i;
                }
            }
            // In Persian the bar runs from the right: Home stands at the right end.
            const bool rtl = std::string(language) == "fa";
            EXPECT_EQ(home.barItem(0)->x() > home.barItem(2)->x(), rtl) << language;
        }
    }
    InterfaceLanguage::set("en");
}

// The LAN line comes after its look-up: it adds the eleventh entry, which copies it, and an empty
// line takes the entry away again.
TEST_F(HomeScreenTest, LanLineArrivesAfterTheScreen) {
    HomeScreen& home = make(1000);
    ASSERT_EQ(home.drawer()->entries().size(), 10u);
    home.setLanLine(QStringLiteral("SOCKS: 10.0.0.7:10810\nHTTP Proxy: 10.0.0.7:10811"));
    ASSERT_EQ(home.drawer()->entries().size(), 11u);
    QTest::mouseClick(home.drawer()->entries()[10], Qt::LeftButton);
    EXPECT_EQ(copied, QStringLiteral("SOCKS: 10.0.0.7:10810\nHTTP Proxy: 10.0.0.7:10811"));
    home.setLanLine(QString());
    EXPECT_EQ(home.drawer()->entries().size(), 10u);
}

// The drawer in English, Arabic and Chinese, for a person to look at under test-output/home: no
// entry is cut, a long one takes a second line inside the panel.
TEST_F(HomeScreenTest, DrawerScreenshots) {
    const QString dir = testBuildPath(u"/test-output/home/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    HomeScreen& home = make(800, QStringLiteral("HTTP proxy: 192.168.1.20:10811"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    HomeDrawer* drawer = home.drawer();
    for (const char* language : {"en", "ar", "zh"}) {
        InterfaceLanguage::set(language);
        processEvents();
        processEvents();
        for (QPushButton* entry : drawer->entries()) {
            const QString text = entry->text();
            EXPECT_GE(entry->height(), entry->heightForWidth(entry->width()))
                << language << ": " << text.toStdString() << " is cut";
            const QRect inDrawer(entry->mapTo(drawer, QPoint()), entry->size());
            EXPECT_TRUE(inDrawer.left() >= 0 && inDrawer.right() < drawer->width())
                << language << ": " << text.toStdString();
        }
        EXPECT_TRUE(drawer->grab().save(
            dir + QStringLiteral("/drawer_%1.png").arg(QLatin1String(language))));
    }
    InterfaceLanguage::set("en");
}

// The main tab idle, connecting, lost and connected, and a switch told over it, in English,
// Arabic, Persian and Chinese: no ring, a turning arc, a full ring; the card names the server,
// the lost line names it too, the snack bar names both servers; the panel, the captions and the
// snack bar's text stand at the start of the reading direction; nothing overlaps or is cut, and
// the figures follow the connection. Under Xvfb the pictures are what the X server shows of
// the window.
TEST_F(HomeScreenTest, MainTabScreenshots) {
    const QString dir = testBuildPath(u"/test-output/home/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    HomeScreen& home = make(800);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    current->setState(CurrentVpnState{.vpn = germanServer()});
    struct Shot {
        const char* name;
        StartButtonState button;
        VpnConnectorState connection;
    };
    const Shot shots[] = {
        {"idle", {}, {}},
        {"connecting", {StartButtonStatus::connecting, true}, {.state = VpnState::starting}},
        {"lost",
         {StartButtonStatus::connecting, true},
         {.state = VpnState::lost, .duration = std::chrono::seconds(3725), .connectionLost = true}},
        {"connected",
         {StartButtonStatus::connected, false},
         {.state = VpnState::started,
          .upStreamSpeed = 320.0 * 1024,
          .downStreamSpeed = 1.5 * 1048576,
          .duration = std::chrono::seconds(3725)}},
    };
    // The window's snack bar, which tells a switch.
    SnackBarHost snack(window.get(), clock);
    auto messenger = std::make_shared<GlobalKey<Messenger>>();
    messenger->attach(snack);
    ServerSwitchAnnouncer announcer({.messenger = messenger});
    Vpn failed = germanServer();
    failed.remark = "Frankfurt 2";
    failed.ip = "198.51.100.4";
    for (const char* language : {"en", "ar", "fa", "zh"}) {
        InterfaceLanguage::set(language);
        processEvents();
        const bool rtl = std::string(language) == "ar" || std::string(language) == "fa";
        EXPECT_EQ(home.layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight) << language;
        EXPECT_EQ(home.drawer()->geometry().x(), rtl ? 550 : 0) << language;
        std::map<std::string, int> ring;
        for (const Shot& shot : shots) {
            buttonState->setState(shot.button);
            connector->setState(shot.connection);
            const QImage picture = windowPicture();
            ASSERT_FALSE(picture.isNull());
            EXPECT_TRUE(
                picture.save(dir + QStringLiteral("/main_tab_%1_%2.png")
                                       .arg(QLatin1String(shot.name), QLatin1String(language))));
            StartButton* button = home.mainTab()->startButton();
            const QRect area(button->mapTo(window.get(), QPoint()), button->size());
            ring[shot.name] = ringPixels(picture, area);
            const AppLocalizations& t = InterfaceLanguage::texts();
            EXPECT_EQ(home.mainTab()->serverName(), QStringLiteral("Berlin office"));
            const QString caption = shot.connection.connectionLost ? t.connectionLost()
                                    : shot.connection.state == VpnState::started ? t.connected()
                                                                                 : t.notConnected();
            EXPECT_EQ(home.mainTab()->connectionCaption(), caption) << shot.name << language;
            if (shot.connection.connectionLost) {
                EXPECT_EQ(home.mainTab()->statusText(),
                          t.connectionLostOn(QStringLiteral("Berlin office")));
            }
            expectShownWhole(home.mainTab(), std::string(shot.name) + " " + language);
            // The caption over the duration at the start of the line, "Your IP" at its end.
            TextLabel* captionLabel = labelShowing(home.mainTab(), caption);
            TextLabel* ipLabel = labelShowing(home.mainTab(), t.yourIP());
            ASSERT_TRUE(captionLabel && ipLabel) << shot.name << language;
            const int captionX = captionLabel->mapTo(window.get(), QPoint()).x();
            const int ipX = ipLabel->mapTo(window.get(), QPoint()).x();
            EXPECT_EQ(captionX < ipX, !rtl) << shot.name << language;
        }
        // A switch, told over the connected tab.
        current->setState(CurrentVpnState{.vpn = germanServer()});
        announcer.announce(failed, germanServer());
        const QString told = ServerSwitchAnnouncer::message(
            InterfaceLanguage::texts(), "Frankfurt 2", std::optional<std::string>("Berlin office"),
            ServerProblem::silent);
        EXPECT_EQ(snack.lastText(), told);
        EXPECT_TRUE(snack.isShowing());
        const QImage switched = windowPicture();
        EXPECT_TRUE(switched.save(
            dir + QStringLiteral("/main_tab_switched_%1.png").arg(QLatin1String(language))));
        expectShownWhole(&snack, std::string("snack bar ") + language);
        EXPECT_EQ(snack.layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight) << language;
        // The text begins at the start of the reading direction and leaves room at its end.
        const QRect bar(snack.mapTo(window.get(), QPoint()), snack.size());
        const auto [first, last] = inkColumns(switched, bar);
        ASSERT_GE(first, 0) << language << ": no text on the snack bar";
        const int before = rtl ? bar.right() - last : first - bar.left();
        const int after = rtl ? first - bar.left() : bar.right() - last;
        EXPECT_LT(before, 40) << language;
        EXPECT_GT(after, 40) << language;
        // Gone after its time, so that the next language's pictures show no old message.
        clock.advance(std::chrono::seconds(5));
        EXPECT_TRUE(runUntil([&] { return !snack.isShowing(); })) << language;
        EXPECT_EQ(ring["idle"], 0) << language;
        EXPECT_GT(ring["connecting"], 30) << language;
        EXPECT_GT(ring["lost"], 30) << language;
        EXPECT_GT(ring["connected"], 2 * ring["connecting"]) << language;
        // One digit system on the tab: the duration's are those of the rates.
        const std::map<std::string, QString> durations{{"en", QStringLiteral("01:02:05")},
                                                       {"ar", QStringLiteral("٠١:٠٢:٠٥")},
                                                       {"fa", QStringLiteral("۰۱:۰۲:۰۵")},
                                                       {"zh", QStringLiteral("01:02:05")}};
        EXPECT_EQ(home.mainTab()->durationText(), durations.at(language)) << language;
        // The rate in the language's digits and unit; an Arabic number isolated before its unit.
        const std::map<std::string, QString> rates{
            {"en", QStringLiteral("1.5 MB/s")},
            {"ar",
             QChar(0x2068) + QStringLiteral("١٫٥") + QChar(0x2069) + QStringLiteral(" م.ب/ث")},
            {"fa", QChar(0x2068) + QStringLiteral("۱٫۵") + QChar(0x2069) + QLatin1Char(' ') +
                       lookupAppLocalizations("fa")->unitMegabytesPerSecond()},
            {"zh", QStringLiteral("1.5 MB/秒")}};
        EXPECT_EQ(home.mainTab()->downloadText(), rates.at(language)) << language;
    }
    InterfaceLanguage::set("en");
}
