// Pictures of the home screen on its servers tab over 1,000 stored servers, wide with the side
// panel and narrow with the drawer slid in, in English, Arabic and Chinese, under
// test-output/servers/<platform>/: under Xvfb (the "xcb" folder) they are taken from the X
// server's window, as a user sees it. Besides saving them the test checks what they show.

#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include "core/repository/test_database.h"
#include "feature/auth/auth_notifier.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/home/servers/server_item_texts.h"
#include "feature/home/servers/stored_servers.h"
#include "feature/home/servers/ui/server_list_model.h"
#include "feature/home/servers/ui/server_list_view.h"
#include "feature/home/servers/ui/server_row_lines.h"
#include "feature/home/servers/ui/servers_tab.h"
#include "feature/home/ui/home_drawer.h"
#include "feature/home/ui/home_screen.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "support/test_clock.h"
#include "support/test_paths.h"
#include "view/view_test_window.h"
#include "view/widgets/text_label.h"

namespace {

QString outputDir() {
    const QString dir = testBuildPath(u"/test-output/servers/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    return dir;
}

QImage picture(QWidget* window) {
    return windowPicture(window);
}

QImage save(QWidget* window, const QString& name) {
    const QImage image = picture(window);
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_TRUE(image.save(outputDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
    return image;
}

QRect areaOf(QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// How many colours a part of the picture holds: a drawn flag or text has many, an empty
// background one or two.
std::size_t colours(const QImage& image, QRect area) {
    area = area.intersected(image.rect());
    std::set<QRgb> seen;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            seen.insert(image.pixel(x, y));
        }
    }
    return seen.size();
}

struct Shell {
    TestDatabase database;
    TestClock clock;
    std::shared_ptr<HomeTabNotifier> tabs = std::make_shared<HomeTabNotifier>();
    std::shared_ptr<StateController<CurrentVpnState>> current =
        std::make_shared<StateController<CurrentVpnState>>(CurrentVpnState{});
    std::shared_ptr<StateController<VpnConnectorState>> connector =
        std::make_shared<StateController<VpnConnectorState>>(VpnConnectorState{});
    std::unique_ptr<QWidget> window;
    HomeScreen* home = nullptr;
    ServersTab* servers = nullptr;

    explicit Shell(int width) {
        storeServers(database.db(), 1000, 3, 4);
        window = makeThemedWindow({width, 700});
        window->setWindowTitle(QStringLiteral("skarnelio"));
        HomeScreen::Context context{
            .tabs = tabs,
            .current = current,
            .connector = connector,
            .auth = std::make_shared<AuthNotifier>(nullptr, nullptr),
            .clock = &clock,
            .version = QStringLiteral("1.0.0"),
            .serversTab =
                [this] {
                    servers = new ServersTab({
                        .database =
                            std::shared_ptr<Database>(std::shared_ptr<Database>(), &database.db()),
                        .clientId = storedServersClient,
                        .current = current,
                        .connector = connector,
                        .tabs = tabs,
                        .clock = &clock,
                        .lastSearch = [this] { return clock.nowMilliseconds() - 7 * 60'000; },
                    });
                    return servers;
                },
        };
        home = new HomeScreen(std::move(context), window.get());
        home->setGeometry(window->rect());
        home->show();
        tabs->select(HomeTab::servers);
        runUntil([&] { return servers->otherList()->serverModel()->rowCount() == 1000; });
    }
};

}  // namespace

TEST(ServersScreenshots, ServersTabAndDrawerInEnglishArabicAndChinese) {
    installTheme();
    for (const char* language : {"en", "ar", "zh"}) {
        SCOPED_TRACE(language);
        InterfaceLanguage::set(language);
        const bool rtl = QString::fromLatin1(language) == QStringLiteral("ar");
        const AppLocalizations& t = InterfaceLanguage::texts();
        const QString suffix = QStringLiteral("_") + QString::fromLatin1(language);

        Shell wide(800);
        ServersTab* servers = wide.servers;
        ASSERT_EQ(wide.home->currentTab(), servers);
        const QImage tab = save(wide.window.get(), QStringLiteral("servers_tab") + suffix);
        const DisplayFormat& format = InterfaceLanguage::format();
        EXPECT_EQ(servers->otherTitle()->text(), t.otherServers() + QStringLiteral(" (") +
                                                     format.isolated(format.number(1000)) +
                                                     QStringLiteral(")"));
        EXPECT_EQ(servers->topList()->serverModel()->rowCount(), 3);
        EXPECT_EQ(servers->lastCheckedLabel()->text(),
                  t.lastChecked(format.relativeTime(wide.clock.now() - std::chrono::minutes(6),
                                                    wide.clock.now())));
        // The side panel and each row's flag stand at the start of the reading direction, the
        // own rows' menu buttons at its end.
        EXPECT_EQ(areaOf(wide.home->drawer()).center().x() > wide.window->width() / 2, rtl);
        ServerListView* top = servers->topList();
        const QRect firstRow = top->visualRect(top->model()->index(0, 0))
                                   .translated(areaOf(top->viewport()).topLeft());
        const QRect flagSide(rtl ? firstRow.right() - 60 : firstRow.left(), firstRow.top(), 60,
                             firstRow.height());
        EXPECT_GT(colours(tab, flagSide), 20u) << "a flag is drawn at the start of the row";
        ServerListView* own = servers->ownList();
        const QRect button = own->menuButtonRect(0);
        EXPECT_EQ(button.center().x() < own->width() / 2, rtl);
        EXPECT_GT(colours(tab, button.translated(areaOf(own->viewport()).topLeft())), 3u);
        // Only the rows in sight are drawn: the other list is as tall as its thousand rows.
        EXPECT_EQ(servers->otherList()->height(), 1000 * ServerItemDelegate::rowHeight);

        Shell narrow(600);
        QTest::mouseClick(narrow.home->menuButton(), Qt::LeftButton);
        ASSERT_TRUE(narrow.home->isDrawerOpen());
        const QImage drawer = save(narrow.window.get(), QStringLiteral("drawer") + suffix);
        const QRect panel = areaOf(narrow.home->drawer());
        EXPECT_EQ(panel.left() == 0, !rtl);
        EXPECT_EQ(panel.right() == narrow.window->width() - 1, rtl);
        EXPECT_GT(colours(drawer, panel), 20u) << "the drawer's entries are drawn";
        // No entry is pushed out of the panel sideways, whatever its text's length.
        for (QPushButton* entry : narrow.home->drawer()->entries()) {
            const QRect area = areaOf(entry);
            EXPECT_GE(area.left(), panel.left() - 1);
            EXPECT_LE(area.right(), panel.right() + 1);
        }
    }
    InterfaceLanguage::set("en");
}

// Servers on one host share their title, the address; their remarks, which often differ only at
// their end, tell them apart: each remark takes up to two lines, so these rows of one host do not
// look the same. Every line stays inside its row. Saved as one_host_<language>.png.
TEST(ServersScreenshots, ServersOnOneHostAreToldApartInEnglishAndArabic) {
    installTheme();
    const std::vector<std::string> remarks{
        "Frankfurt | VLESS over WebSocket with TLS | channel, number 01",
        "Frankfurt | VLESS over WebSocket with TLS | channel, number 02",
        "فرانکفورت | VLESS روی WebSocket با TLS | کانال، شماره ۰۳",
        "فرانکفورت | VLESS روی WebSocket با TLS | کانال، شماره ۰۴",
    };
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        InterfaceLanguage::set(language);
        auto window = makeThemedWindow({560, 420});
        window->setWindowTitle(QStringLiteral("skarnelio"));
        auto rows = std::make_shared<std::vector<VpnWithStatus>>(remarks.size());
        std::vector<const VpnWithStatus*> shown;
        for (std::size_t i = 0; i < rows->size(); ++i) {
            Vpn& vpn = (*rows)[i].vpn;
            vpn.id = "one-host-" + std::to_string(i);
            vpn.ip = "203.0.113.7";
            vpn.port = 443;
            vpn.remark = remarks[i];
            vpn.protocol = VPNProtocol::vless;
            (*rows)[i].status = VpnStatus{.speed = 120, .status = true};
            shown.push_back(&(*rows)[i]);
        }
        auto* view =
            new ServerListView({.ownDelay = true, .menuButton = true}, false, window.get());
        view->serverModel()->setRows(rows, shown);
        view->setGeometry(window->rect());
        view->show();
        processEvents();
        const QImage image =
            save(window.get(), QStringLiteral("one_host_") + QString::fromLatin1(language));
        const QPoint origin = areaOf(view->viewport()).topLeft();
        std::vector<QImage> drawn;
        for (int i = 0; i < view->model()->rowCount(); ++i) {
            const QRect row = view->visualRect(view->model()->index(i, 0)).translated(origin);
            // The row's lower edge is the line between rows.
            drawn.push_back(image.copy(row.adjusted(0, 0, 0, -1)));
            // The title starts beside the flag, in either direction.
            const auto seen = [&](int from) {
                return colours(
                    image, QStyle::visualRect(view->layoutDirection(), row,
                                              QRect(row.left() + from, row.top() + 10, 40, 20)));
            };
            EXPECT_GT(seen(64), 3u) << "row " << i;
            EXPECT_LE(seen(224), 2u) << "row " << i;
        }
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            for (std::size_t j = i + 1; j < drawn.size(); ++j) {
                EXPECT_NE(drawn[i], drawn[j]) << "rows " << i << " and " << j << " look the same";
            }
        }
        // What the rows say: the address as title, the whole remark on its two lines.
        const QFont font = view->font();
        for (std::size_t i = 0; i < rows->size(); ++i) {
            const ServerItemTexts texts = ServerItemTexts::of(
                (*rows)[i], true, false, InterfaceLanguage::format(), InterfaceLanguage::texts());
            EXPECT_EQ(texts.title, QStringLiteral("203.0.113.7"));
            const ServerRowLines lines = ServerRowLines::fit(
                texts, font, 300, ServerItemDelegate::rowHeight - 8, view->layoutDirection());
            EXPECT_EQ(lines.title, QStringList{QStringLiteral("203.0.113.7")});
            ASSERT_EQ(lines.below.size(), 1u);
            EXPECT_LE(lines.below[0].size(), 2);
            const auto words = [](QString text) { return text.remove(QLatin1Char(' ')); };
            EXPECT_EQ(words(lines.below[0].join(QString())),
                      words(QString::fromStdString(remarks[i])));
            EXPECT_LE(lines.height(), ServerItemDelegate::rowHeight - 8);
        }
    }
    InterfaceLanguage::set("en");
}

// The servers tab in every language, under test-output/languages/<platform>/: the rows name the
// countries, the last check tells its time and the title counts in the language's own words and
// digits.
TEST(LanguageScreenshots, ServersTabInEveryLanguage) {
    installTheme();
    const DisplayFormat& english = DisplayFormat::of("en");
    for (const auto& language : AppLanguage::supportedCodes()) {
        SCOPED_TRACE(language);
        InterfaceLanguage::set(language);
        const AppLocalizations& t = InterfaceLanguage::texts();
        const DisplayFormat& format = InterfaceLanguage::format();
        Shell wide(800);
        ServersTab* servers = wide.servers;
        const QImage tab = windowPicture(wide.window.get());
        EXPECT_TRUE(
            tab.save(screenshotFolder(QStringLiteral("languages")) +
                     QStringLiteral("/servers_tab_%1.png").arg(QString::fromStdString(language))));
        const auto now = wide.clock.now();
        EXPECT_EQ(servers->lastCheckedLabel()->text(),
                  t.lastChecked(format.relativeTime(now - std::chrono::minutes(6), now)));
        EXPECT_EQ(servers->otherTitle()->text(), t.otherServers() + QStringLiteral(" (") +
                                                     format.isolated(format.number(1000)) +
                                                     QStringLiteral(")"));
        for (ServerListView* list : {servers->topList(), servers->otherList()}) {
            const ServerListModel* model = list->serverModel();
            ASSERT_GT(model->rowCount(), 0);
            const Vpn& vpn = model->row(0)->vpn;
            const QString shown = model->data(model->index(0, 0), Qt::DisplayRole).toString();
            EXPECT_EQ(shown, QString::fromStdString(vpn.countryName(format)));
            if (!AppLanguage::scriptFontFamily(language).isEmpty() || language == "ru") {
                EXPECT_NE(shown, QString::fromStdString(vpn.countryName(english)))
                    << "an English name in another script";
            }
        }
    }
    InterfaceLanguage::set("en");
}
