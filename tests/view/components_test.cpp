#include <optional>

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "base/async/guarded_zone.h"
#include "support/event_loop.h"
#include "support/test_clock.h"
#include "view/components/accordion.h"
#include "view/components/bordered_drop_down_button.h"
#include "view/components/bordered_switch_list_tile.h"
#include "view/components/link_button.h"
#include "view/components/list_info_button.h"
#include "view/components/list_tile_button.h"
#include "view/snack_bar/snack_bar_host.h"
#include "view/view_test_window.h"
#include "view/widgets/switch_button.h"

namespace {

QPoint nearStart(const QWidget* widget) {
    return {8, widget->height() / 2};
}

// Stands in for the browser: keeps the links it is asked to open.
class Catcher final : public QObject {
    Q_OBJECT

public:
    explicit Catcher(QList<QUrl>& list) : m_list(list) {}
    Q_INVOKABLE void open(const QUrl& url) { m_list << url; }

private:
    QList<QUrl>& m_list;
};

}  // namespace

// Opened at creation, the section unfolds on its first showing; each click moves it the other way
// and tells the owner. Without an owner's callback it opens and closes all the same.
TEST(Accordion, UnfoldsWhenShownOpenAndTogglesOnClicks) {
    const auto window = makeThemedWindow();
    auto* open = new Accordion(QStringLiteral("Open"), new QWidget, true, window.get());
    auto* closed = new Accordion(QStringLiteral("Closed"), new QWidget, false, window.get());
    EXPECT_EQ(open->progress(), 0.0);
    open->show();
    closed->show();
    EXPECT_TRUE(runUntil([&] { return open->progress() == 1.0; }));
    EXPECT_EQ(closed->progress(), 0.0);

    QSignalSpy toggled(open, &Accordion::toggled);
    QTest::mouseClick(open->header(), Qt::LeftButton, {}, nearStart(open->header()));
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_FALSE(open->isOpen());
    // It folds over time, not at the click.
    EXPECT_GT(open->progress(), 0.0);
    EXPECT_TRUE(runUntil([&] { return open->progress() == 0.0; }));

    QTest::mouseClick(closed->header(), Qt::LeftButton, {}, nearStart(closed->header()));
    EXPECT_TRUE(closed->isOpen());
    EXPECT_TRUE(runUntil([&] { return closed->progress() == 1.0; }));
}

// A click on the row or on the switch asks for the other value once; a row without a subtitle
// shows the title alone.
TEST(BorderedSwitchListTile, ClicksAskForTheOtherValue) {
    const auto window = makeThemedWindow();
    auto* tile =
        new BorderedSwitchListTile(QStringLiteral("Title"), QString(), false, window.get());
    tile->resize(400, 60);
    tile->show();
    QSignalSpy toggled(tile, &BorderedSwitchListTile::toggled);
    QTest::mouseClick(tile, Qt::LeftButton, {}, nearStart(tile));
    QTest::mouseClick(tile->switchButton(), Qt::LeftButton);
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_EQ(toggled.at(0).at(0).toBool(), true);
    EXPECT_EQ(toggled.at(1).at(0).toBool(), false);
    tile->setValue(true);
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_TRUE(tile->value());

    auto* subtitled = new BorderedSwitchListTile(QStringLiteral("Title"), QStringLiteral("More"),
                                                 false, window.get());
    subtitled->show();
    EXPECT_GT(subtitled->sizeHint().height(), tile->sizeHint().height());
}

// The list buttons react to one click anywhere on them, once.
TEST(ListButtons, OneClickAnywhereIsOnePress) {
    const auto window = makeThemedWindow();
    auto* tile = new ListTileButton(QStringLiteral("Title"), QString(), window.get());
    auto* info =
        new ListInfoButton(QStringLiteral("Language"), QStringLiteral("English"), window.get());
    for (QPushButton* button : std::initializer_list<QPushButton*>{tile, info}) {
        button->resize(400, 56);
        button->show();
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton, {}, nearStart(button));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 8, 20));
        EXPECT_EQ(clicked.count(), 2);
    }
    auto* subtitled =
        new ListTileButton(QStringLiteral("Title"), QStringLiteral("More"), window.get());
    EXPECT_GT(subtitled->heightForWidth(400), tile->heightForWidth(400));
}

// The drop-down shows the given value and reports the user's pick.
TEST(BorderedDropDownButton, ShowsTheValueAndReportsPicks) {
    const auto window = makeThemedWindow();
    std::optional<int> picked;
    auto* drop = new BorderedDropDownButton<int>(
        QStringLiteral("Mode"), {{1, QStringLiteral("Proxy")}, {2, QStringLiteral("VPN")}}, 2,
        [&](const int& value) { picked = value; }, window.get());
    EXPECT_EQ(drop->comboBox()->currentText(), QStringLiteral("VPN"));
    drop->setValue(std::nullopt);
    EXPECT_EQ(drop->comboBox()->currentIndex(), -1);
    Q_EMIT drop->comboBox()->activated(0);
    EXPECT_EQ(picked, 1);
}

// The list of a drop-down opens inside its window, as wide as the frame: under the field where
// the window has the room, over it near the window's end, shortened where neither side holds it;
// the same in a right-to-left window, and with the chosen entry in view.
TEST(BorderedDropDownButton, ItsListOpensInsideTheWindowAlignedWithTheField) {
    struct Case {
        const char* name;
        int fieldTop;
        int entries;
        Qt::LayoutDirection direction;
        bool below;  // the list's top at the frame's bottom; else its bottom at the frame's top
    };
    const Case cases[] = {
        {"near the top", 10, 8, Qt::LeftToRight, true},
        {"near the bottom", 400, 8, Qt::LeftToRight, false},
        {"near the bottom, right to left", 400, 8, Qt::RightToLeft, false},
        {"in the middle, a long list", 200, 40, Qt::LeftToRight, false},
        {"near the top, right to left", 10, 8, Qt::RightToLeft, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = makeThemedWindow({400, 460});
        window->setLayoutDirection(c.direction);
        std::vector<DropDownItem<int>> items;
        for (int i = 0; i < c.entries; ++i) {
            items.push_back({i, QStringLiteral("Entry %1").arg(i)});
        }
        auto* drop = new BorderedDropDownButton<int>(QStringLiteral("Protocol"), std::move(items),
                                                     c.entries - 1, {}, window.get());
        drop->setGeometry(30, c.fieldTop, 300, drop->sizeHint().height());
        drop->show();
        processEvents();
        drop->comboBox()->showPopup();
        QWidget* popup = drop->comboBox()->view()->window();
        ASSERT_TRUE(runUntil([&] { return popup->isVisible(); }));
        processEvents();
        const QRect list = popup->geometry();
        const QRect frame(drop->mapToGlobal(QPoint(0, 8)),
                          QSize(drop->width(), drop->height() - 8));
        const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
        EXPECT_TRUE(inside.contains(list)) << list.top() << " " << list.bottom();
        EXPECT_EQ(list.left(), frame.left());
        EXPECT_EQ(list.width(), frame.width());
        if (c.below) {
            EXPECT_EQ(list.top(), frame.bottom() + 1);
        } else {
            EXPECT_EQ(list.bottom(), frame.top() - 1);
        }
        const QAbstractItemView* view = drop->comboBox()->view();
        const QRect current = view->visualRect(view->model()->index(c.entries - 1, 0));
        EXPECT_GE(current.top(), 0);
        EXPECT_LE(current.bottom(), view->viewport()->height());
        drop->comboBox()->hidePopup();
    }
}

// A link goes to the platform's handler without waiting; a link nothing can open reaches the
// guarded zone as "Could not launch " and the link.
TEST(LinkButton, OpensTheLinkOrReportsThatItCannot) {
    const auto window = makeThemedWindow();
    QList<QUrl> opened;
    std::vector<std::string> errors;
    const auto previous =
        GuardedZone::installHandler([&](std::exception_ptr error, const std::string&) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                errors.emplace_back(e.what());
            }
        });
    LinkButton web(QStringLiteral("Site"), QStringLiteral("https://example.org/about"),
                   window.get());
    Catcher catcher(opened);
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    web.click();
    processEvents();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/about"))});
    EXPECT_TRUE(errors.empty());

    LinkButton nowhere(QStringLiteral("x"), QStringLiteral("nosuchscheme:thing"), window.get());
    nowhere.click();
    processEvents();
    GuardedZone::installHandler(previous);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Could not launch nosuchscheme:thing");
}

// The host keeps the text of the message shown for tests and readers, also after it has gone. A
// message given while another has not had its time waits for it and then has its own.
TEST(SnackBarHost, MessagesFollowOneAnotherEachForItsTime) {
    const auto window = makeThemedWindow();
    TestClock clock;
    SnackBarHost host(window.get(), clock);
    EXPECT_FALSE(host.isShowing());
    host.showSnackBar(QStringLiteral("first"));
    clock.advance(3s);
    host.showSnackBar(QStringLiteral("second"));
    EXPECT_EQ(host.lastText(), QStringLiteral("first"));
    EXPECT_EQ(host.waitingTexts(), QStringList{QStringLiteral("second")});
    clock.advance(999ms);
    EXPECT_EQ(host.lastText(), QStringLiteral("first"));
    clock.advance(1ms);
    EXPECT_TRUE(host.isShowing());
    EXPECT_EQ(host.lastText(), QStringLiteral("second"));
    EXPECT_TRUE(host.waitingTexts().isEmpty());
    EXPECT_EQ(host.geometry().bottom(), window->rect().bottom());
    EXPECT_EQ(host.width(), window->width());
    clock.advance(SnackBarHost::showTime - 1ms);
    EXPECT_TRUE(host.isShowing());
    clock.advance(1ms);
    EXPECT_TRUE(runUntil([&] { return !host.isShowing(); }, 6s));
    EXPECT_EQ(host.lastText(), QStringLiteral("second"));
    // The bar at rest shows the next message at once.
    host.showSnackBar(QStringLiteral("third"));
    EXPECT_TRUE(host.isShowing());
    EXPECT_EQ(host.lastText(), QStringLiteral("third"));
}

// A text told again while it shows has its time again when nothing waits, and is not told twice
// when something does; one already waiting is not queued again.
TEST(SnackBarHost, TheSameTextAgainIsNotToldTwice) {
    const auto window = makeThemedWindow();
    TestClock clock;
    SnackBarHost host(window.get(), clock);
    host.showSnackBar(QStringLiteral("copied"));
    clock.advance(3s);
    host.showSnackBar(QStringLiteral("copied"));
    EXPECT_TRUE(host.waitingTexts().isEmpty());
    clock.advance(3s);
    EXPECT_TRUE(host.isShowing()) << "its time began again";
    EXPECT_EQ(host.lastText(), QStringLiteral("copied"));

    host.showSnackBar(QStringLiteral("saved"));
    host.showSnackBar(QStringLiteral("copied"));
    host.showSnackBar(QStringLiteral("saved"));
    EXPECT_EQ(host.waitingTexts(), QStringList{QStringLiteral("saved")});
    clock.advance(1s);
    EXPECT_EQ(host.lastText(), QStringLiteral("saved"));
    clock.advance(SnackBarHost::showTime);
    EXPECT_TRUE(runUntil([&] { return !host.isShowing(); }));
}

// Of many messages told together the newest wait: beyond maxWaiting, the oldest waiting gives way.
TEST(SnackBarHost, AtMostAFewWaitAndTheOldestGivesWay) {
    const auto window = makeThemedWindow();
    TestClock clock;
    SnackBarHost host(window.get(), clock);
    host.showSnackBar(QStringLiteral("shown"));
    for (int i = 1; i <= 5; ++i) {
        host.showSnackBar(QStringLiteral("waiting %1").arg(i));
    }
    static_assert(SnackBarHost::maxWaiting == 3);
    EXPECT_EQ(host.waitingTexts(),
              (QStringList{QStringLiteral("waiting 3"), QStringLiteral("waiting 4"),
                           QStringLiteral("waiting 5")}));
    QStringList seen{host.lastText()};
    for (int i = 0; i < 3; ++i) {
        clock.advance(SnackBarHost::showTime);
        seen << host.lastText();
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("shown"), QStringLiteral("waiting 3"),
                                 QStringLiteral("waiting 4"), QStringLiteral("waiting 5")}));
    clock.advance(SnackBarHost::showTime);
    EXPECT_TRUE(runUntil([&] { return !host.isShowing(); }));
}

// A message shown before its window is on the screen, as a start link's is, has its four seconds
// from when the window draws it.
TEST(SnackBarHost, AMessageBeforeTheWindowShowsCountsFromItsDrawing) {
    installTheme();
    QWidget window;
    window.resize(800, 700);
    TestClock clock;
    SnackBarHost host(&window, clock);
    host.showSnackBar(QStringLiteral("early"));
    clock.advance(5s);
    processEvents();
    EXPECT_FALSE(host.isHidden());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(runUntil([&] { return clock.sleeperCount() > 0; }));
    EXPECT_TRUE(host.isShowing());
    clock.advance(3s);
    processEvents();
    EXPECT_TRUE(host.isShowing());
    clock.advance(1s);
    EXPECT_TRUE(runUntil([&] { return !host.isShowing(); }));
}

// The switch slides and reports like any checkable button.
TEST(SwitchButton, TogglesOnClicksAndSpace) {
    const auto window = makeThemedWindow();
    SwitchButton button(window.get());
    button.show();
    QSignalSpy toggled(&button, &SwitchButton::toggled);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isChecked());
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(toggled.count(), 2);
}

#include "components_test.moc"
