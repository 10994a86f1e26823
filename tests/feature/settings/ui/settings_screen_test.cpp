/*
 * Drives the real settings screen in a window of its own and checks what the user sees, what the
 * settings state holds and what reaches the preferences file. The screen is built over shared
 * notifiers that outlive it, so a test can rebuild it and find the settings and open sections as
 * they were. Input goes in through the screen's controls, found by key, and results are read back
 * from the state, the store or the recorded navigation calls and snack bars. Layout and text
 * updates arrive through the event loop, so a step that depends on them first processes events or
 * waits for a condition. The interface language is global, so tests that change it set English
 * again at the end.
 */
#include "feature/settings/ui/settings_screen.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <QVBoxLayout>
#include <algorithm>

#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"
#include "core/navigation/navigation.h"
#include "core/navigation/navigation_keys.h"
#include "core/utils/lan_address_provider.h"
#include "feature/geo_data/geo_dat_repository.h"
#include "feature/geo_data/geoip_assets_notifier.h"
#include "feature/home/proxy_connection_from_lan.h"
#include "feature/settings/accordion_state_notifier.h"
#include "feature/settings/settings_labels.h"
#include "feature/settings/settings_notifier.h"
#include "feature/settings/settings_test_bed.h"
#include "feature/settings/ui/geoip_download_action.h"
#include "feature/settings/ui/language_picker_dialog.h"
#include "feature/settings/ui/screen_messenger.h"
#include "feature/settings/ui/settings_text_field.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/view/interface_language.h"
#include "platform/fake/fake_connectivity.h"
#include "platform/fake/fake_lan_address.h"
#include "support/event_loop.h"
#include "support/full_disk.h"
#include "support/real_pointer.h"
#include "support/test_clock.h"
#include "support/test_paths.h"
#include "view/components/accordion.h"
#include "view/components/bordered_drop_down.h"
#include "view/components/bordered_switch_list_tile.h"
#include "view/components/list_info_button.h"
#include "view/components/raised_button.h"
#include "view/components/screen_app_bar.h"
#include "view/components/unsaved_changes_dialog.h"
#include "view/dialog/modal_barrier.h"
#include "view/view_test_window.h"
#include "view/widgets/switch_button.h"
#include "view/widgets/text_label.h"

namespace {

// Records navigation as plain strings in call order and moves nowhere. The screen therefore still
// stands after a "pop", and a test can go on using it or call open() for a new one.
class SettingsNavigation final : public Navigation {
public:
    void go(const QString& location, std::any) override {
        calls.push_back(QStringLiteral("go ") + location);
    }
    QCoro::Task<std::any> push(const QString& location, std::any) override {
        // The location is recorded before the task completes, and the task completes at once with
        // an empty result, so a caller that awaits a push is never left waiting.
        calls.push_back(QStringLiteral("push ") + location);
        co_return std::any();
    }
    void pop(std::any) override { calls.push_back(QStringLiteral("pop")); }
    QString location() const override { return {}; }
    QStringList calls;
};

// The screen gets its collaborators from the members below and the preferences, database and DNS
// parts from SettingsTestBed. The test bed is a base class, so its parts exist before the member
// initialisers here use them.
class SettingsScreenTest : public ::testing::Test, public SettingsTestBed {
protected:
    // The order matters: the theme is installed before the window and screen are built, and both
    // keys have their recorders attached before open() creates a screen that may use them.
    SettingsScreenTest() {
        installTheme();
        m_navigator->attach(m_navigation);
        m_messenger->attach(m_messages);
        m_window = makeThemedWindow({800, 900});
        open();
    }

    // Replaces the screen by a new one over the same settings and sections, as leaving and coming
    // back does. Pointers to the old screen's widgets dangle afterwards and have to be fetched
    // again. The first call deletes a null pointer, which does nothing.
    void open() {
        delete m_screen;
        m_screen = new SettingsScreen(
            {.settings = m_settings,
             .sections = m_sections,
             .navigator = m_navigator,
             .messenger = m_messenger,
             .languagePicker = [this](QWidget*) -> QCoro::Task<std::optional<std::string>> {
                 // The answer is read when the picker runs, not when the screen is built, so a
                 // test may set m_answer after open(). Left empty, it stands for a picker closed
                 // without a choice.
                 co_return m_answer;
             },
             .countryPicker = [this](QWidget*) -> QCoro::Task<std::optional<std::string>> {
                 co_return m_answer;
             }},
            m_window.get());
        m_screen->setGeometry(m_window->rect());
        m_screen->show();
        processEvents();
    }

    // Gives null when the key belongs to a control of another kind. type() uses the result
    // unchecked, so it may be called only with keys of text fields.
    SettingsTextField* field(const char* key) const {
        return qobject_cast<SettingsTextField*>(m_screen->control(key));
    }
    // Types the text into the field as a user would, one edit for the whole text.
    void type(const char* key, const char* text) {
        auto* edit = field(key)->edit();
        // With the old text selected, the insertion replaces it in a single edit. An empty text
        // works too: inserting nothing over a selection deletes it, which is how the tests empty a
        // port.
        edit->selectAll();
        edit->insert(QString::fromUtf8(text));
    }
    void flip(const char* key) {
        auto* tile = qobject_cast<BorderedSwitchListTile*>(m_screen->control(key));
        // The tile's signal is emitted directly instead of clicking, so this works for rows in
        // folded sections. The value sent is the opposite of the one the tile holds: a second flip
        // switches back only because the tile has taken the new state in the meantime.
        Q_EMIT tile->toggled(!tile->value());
        processEvents();
    }
    // Whether the row is shown once its section is open.
    bool shown(const char* key) const { return !m_screen->control(key)->isHidden(); }

    // Shared with the screen, and kept when the screen is rebuilt. A test that puts another
    // notifier here must call open() for the screen to use it.
    std::shared_ptr<SettingsNotifier> m_settings =
        std::make_shared<SettingsNotifier>(m_preferences, database(), m_dns);
    std::shared_ptr<AccordionStateNotifier> m_sections = std::make_shared<AccordionStateNotifier>();
    std::shared_ptr<GlobalKey<Navigation>> m_navigator = std::make_shared<GlobalKey<Navigation>>();
    std::shared_ptr<GlobalKey<Messenger>> m_messenger = std::make_shared<GlobalKey<Messenger>>();
    SettingsNavigation m_navigation;
    ScreenMessenger m_messages;
    // Declared after the notifiers, keys and recorders, so it is destroyed before them: the
    // screen, being its child, goes while what it refers to is still there.
    std::unique_ptr<QWidget> m_window;
    // Owned by the window through the parent link. Code that replaces it deletes the old one
    // first, or two screens would lie in the window and searches by type could find the wrong one.
    SettingsScreen* m_screen = nullptr;
    std::optional<std::string> m_answer;
    TestClock m_clock;
};

TEST_F(SettingsScreenTest, NumericFieldsKeepToTheirRanges) {
    // Each case replaces the whole text of its field. Numbers outside the range move to the
    // nearest limit (20 becomes 15, -5 becomes -1), characters that do not belong are dropped ("10
    // 80" becomes 1080), and text without a digit becomes 0. An empty field and a lone minus stay
    // as typed, since the user may still be in the middle of a number.
    const struct {
        const char* key;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"socketTimeout", "20", "15"},
        {"socketTimeout", "0", "1"},
        {"socketTimeout", "", ""},
        {"socketTimeout", "7a", "7"},
        {"muxTcpConnections", "-5", "-1"},
        {"muxTcpConnections", "2000", "1024"},
        {"muxTcpConnections", "-", "-"},
        {"muxXudpConnections", "abc", "0"},
        {"maximumIterationForSpeedTester", "600", "500"},
        {"socksProxyPort", "70000", "65535"},
        {"socksProxyPort", "10 80", "1080"},
    };
    for (const auto& c : cases) {
        type(c.key, c.typed);
        EXPECT_EQ(field(c.key)->text().toStdString(), c.shown) << c.key << " " << c.typed;
    }
    // The table checks the text in the field; these lines check that the corrected number, not the
    // typed one, reaches the state. The timeout is typed again because its last case left 7 there.
    type("socketTimeout", "20");
    EXPECT_EQ(m_settings->state().socketTimeout(), 15);
    type("muxTcpConnections", "2000");
    EXPECT_EQ(m_settings->state().muxTcpConnection(), 1024);
    // Left by the table's last case. The port is held as text, so it is compared with a string.
    EXPECT_EQ(m_settings->state().socksProxyPort(), "1080");
}

TEST_F(SettingsScreenTest, ConditionalRowsFollowTheirSwitches) {
    // The rows are hidden one by one, apart from the folding of their section, so the test needs
    // no open section. It relies on the three switches starting off.
    EXPECT_FALSE(shown("muxTcpConnections"));
    flip("enableMux");
    EXPECT_TRUE(shown("muxTcpConnections"));
    EXPECT_TRUE(shown("muxXudpConnections"));
    EXPECT_TRUE(shown("muxQuicTunnel"));
    // Off again hides the rows once more, which shows that they follow the switch and are not
    // merely revealed by the first change.
    flip("enableMux");
    EXPECT_FALSE(shown("muxTcpConnections"));
    EXPECT_FALSE(shown("muxQuicTunnel"));
    EXPECT_FALSE(shown("proxyRoutingRules"));
    flip("routingProxyRule");
    EXPECT_TRUE(shown("proxyRoutingRules"));
    EXPECT_TRUE(shown("bypassCountryRoutingRules"));
    EXPECT_FALSE(shown("enableFakeDNS"));
    flip("enableLocalDNS");
    EXPECT_TRUE(shown("enableFakeDNS"));
    EXPECT_TRUE(shown("localDnsPort"));
}

TEST_F(SettingsScreenTest, SwitchesTheCoreCannotHonourAreOffAndDisabledWithTheReason) {
    // Stored on by an earlier version: the screen still shows them off.
    m_settings->change({.fakeDNS = true});
    m_settings->change({.udpForwarding = true});
    // The fake DNS row is hidden until local DNS is on; without this the check that the row is
    // shown would fail for it.
    flip("enableLocalDNS");
    const auto& texts = InterfaceLanguage::texts();
    const std::pair<const char*, QString> cases[] = {
        {"enableFakeDNS", texts.enableFakeDNSUnavailable()},
        {"udpForwarding", texts.udpForwardingUnavailable()},
    };
    for (const auto& [key, reason] : cases) {
        auto* tile = qobject_cast<BorderedSwitchListTile*>(m_screen->control(key));
        ASSERT_NE(tile, nullptr) << key;
        EXPECT_TRUE(shown(key)) << key;
        EXPECT_FALSE(tile->isEnabled()) << key;
        EXPECT_FALSE(tile->value()) << key;
        // Qt delivers no mouse clicks to a disabled widget, so the value has to stay off even when
        // the user presses the switch itself.
        QTest::mouseClick(tile->switchButton(), Qt::LeftButton);
        EXPECT_FALSE(tile->value()) << key;
        bool reasonShown = false;
        // The reason is looked for among the texts of the tile's labels, so the test does not
        // depend on which label carries it.
        for (const TextLabel* label : tile->findChildren<TextLabel*>()) {
            reasonShown = reasonShown || label->text() == reason;
        }
        EXPECT_TRUE(reasonShown) << key;
    }
    // A null control means that the screen has no row under this key at all, which is different
    // from a hidden row.
    EXPECT_EQ(m_screen->control("udpGateway"), nullptr);
}

TEST_F(SettingsScreenTest, RouteLabels) {
    const auto& texts = InterfaceLanguage::texts();
    const struct {
        const char* route;
        // An empty route and "ALL" both mean the default. A known country code gives the country's
        // name, and a code without a name is shown in capitals, so "zz" becomes "ZZ".
        const char* label;
    } cases[] = {{"", "All (Default)"}, {"ALL", "All (Default)"}, {"ir", "Iran"}, {"zz", "ZZ"}};
    for (const auto& c : cases) {
        EXPECT_EQ(
            SettingsLabels::routeLabel(c.route, texts, InterfaceLanguage::format()).toStdString(),
            c.label)
            << c.route;
    }
    // The click runs the country picker given in open(), which returns this answer. The choice
    // then travels through the settings state back to the button's text, so both ends are checked.
    m_answer = "ir";
    qobject_cast<ListInfoButton*>(m_screen->control("route"))->click();
    ASSERT_TRUE(runUntil([&] { return m_settings->state().route() == "ir"; }));
    EXPECT_EQ(qobject_cast<ListInfoButton*>(m_screen->control("route"))->info(),
              QStringLiteral("Iran"));
}

TEST_F(SettingsScreenTest, LanguagePickerListsTheLanguagesInOrderWithTheCurrentSelected) {
    LanguagePickerDialog dialog("fa");
    QStringList codes;
    for (int row = 0; row < dialog.list()->count(); ++row) {
        codes << dialog.code(row);
    }
    EXPECT_EQ(codes.join(QLatin1Char(' ')),
              QStringLiteral("ar bn de en es fa fr hi it ja pa pt ru tr ur zh"));
    // Counted from zero in the list above: ar 0, bn 1, de 2, en 3, es 4, fa 5.
    EXPECT_EQ(dialog.list()->currentRow(), 5);
}

// The list is as tall as its sixteen rows where the window has the room, and Cancel closes the
// dialog without a choice.
TEST_F(SettingsScreenTest, TheLanguagePickerFitsItsRowsAndCancelChoosesNothing) {
    // The task starts running at the call and stops where it waits for the user, so the dialog
    // already exists on the next line. The task is kept and finished at the end of the test to get
    // the answer.
    auto picking = LanguagePickerDialog::openDialog(m_screen, "en");
    auto* dialog = m_window->findChild<LanguagePickerDialog*>();
    ASSERT_NE(dialog, nullptr);
    processEvents();
    QListWidget* list = dialog->list();
    // Item 15 is the last of sixteen. Its rectangle is in viewport coordinates, so a bottom edge
    // within the viewport's height means that the last row is visible without scrolling.
    EXPECT_GE(list->viewport()->height(), list->visualItemRect(list->item(15)).bottom());
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // Runs the event loop until the dialog's task has finished. An empty result tells the caller
    // to keep the language it has, which differs from choosing the current one again.
    EXPECT_EQ(runTask(std::move(picking)), std::nullopt);
}

// A turn of the wheel over a drop-down that does not have the focus scrolls the settings and
// changes nothing; once the drop-down has the focus, the wheel is its own.
TEST_F(SettingsScreenTest, RealWindowWheelOverAnUnfocusedDropDownScrollsAndChangesNothing) {
    if (!RealPointer::available()) {
        GTEST_SKIP() << "needs a real window (Xvfb)";
    }
    for (const char* key : {"general", "connection", "routing", "advanced"}) {
        // Four open sections make the page much taller than the window, so there is something to
        // scroll. The sections start closed, so one toggle opens each.
        m_sections->toggle(key);
    }
    open();
    ASSERT_TRUE(runUntilSectionsSettle(*m_screen));
    auto* scroll = m_screen->findChild<QScrollArea*>();
    QScrollBar* bar = scroll->verticalScrollBar();
    // The page takes the height of its unfolded sections a few layout turns after them; until
    // then the drop-down can sit at the end of a shorter page, which the wheel cannot scroll.
    const QWidget* page = scroll->widget();
    ASSERT_TRUE(
        runUntil([&] { return page->height() == page->heightForWidth(page->width()); }, 10s));
    auto* box = qobject_cast<BorderedDropDown*>(m_screen->control("domainStrategy"));
    ASSERT_NE(box, nullptr);
    QComboBox* combo = box->comboBox();
    // The margin of 300 keeps the drop-down well away from the upper and lower edges of the view,
    // so the pointer lands on it.
    scroll->ensureWidgetVisible(box, 0, 300);
    processEvents();
    const DomainStrategy strategy = m_settings->state().domainStrategy();
    const int index = combo->currentIndex();
    const int position = bar->value();
    // With the bar already at its end the wheel could not move it, and the check for scrolling
    // would fail for the wrong reason.
    ASSERT_LT(position, bar->maximum());
    RealPointer::turnWheel(combo, combo->rect().center(), -2);
    EXPECT_GT(bar->value(), position) << "the settings did not scroll";
    EXPECT_EQ(combo->currentIndex(), index);
    EXPECT_EQ(m_settings->state().domainStrategy(), strategy);

    // The first turn moved the page, so the drop-down is brought back into view before the second
    // half of the test.
    scroll->ensureWidgetVisible(box, 0, 300);
    combo->setFocus(Qt::TabFocusReason);
    processEvents();
    // Read after the focus has been given and events have run, so that scrolling caused by either
    // is not taken for the wheel's.
    const int focusedAt = bar->value();
    RealPointer::turnWheel(combo, combo->rect().center(), -1);
    EXPECT_EQ(bar->value(), focusedAt);
    EXPECT_NE(m_settings->state().domainStrategy(), strategy);
}

// Switching the custom rules on and off while the Routing section is open lays its rows out
// again: no row overlaps the next, and every row lies inside the open section.
TEST_F(SettingsScreenTest, RealWindowTheRoutingRowsDoNotOverlapAfterRulesIsToggled) {
    m_sections->toggle("routing");
    open();
    ASSERT_TRUE(runUntilSectionsSettle(*m_screen));
    Accordion* routing = m_screen->section("routing");
    auto* body = routing->findChild<QWidget*>(QStringLiteral("sectionBody"));
    auto* rules = m_screen->control("routingProxyRule");
    // The shown rows, top to bottom, in the section's coordinates.
    const auto shownRows = [&] {
        std::vector<std::pair<QString, QRect>> rows;
        // Only direct children are rows. Labels and switches inside a row would otherwise be
        // listed too and would overlap the row that holds them.
        for (QWidget* row : body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (row->isVisible()) {
                const QRect inSection(row->mapTo(routing, QPoint()), row->size());
                rows.emplace_back(QString::fromLatin1(row->metaObject()->className()), inSection);
            }
        }
        // Children come in the order of creation, not of position. Sorting by the top edge puts
        // neighbours next to each other, which the overlap check needs.
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a.second.top() < b.second.top(); });
        return rows;
    };
    // The rules start off. The last round switches them on a second time, so rows that have been
    // hidden once are laid out again.
    for (const bool on : {true, false, true}) {
        // A real click on the row near its left edge, at half its height, instead of flip(): the
        // switch has to work by pointer in the open section.
        QTest::mouseClick(rules, Qt::LeftButton, {}, QPoint(20, rules->height() / 2));
        ASSERT_EQ(m_settings->state().routingProxyRule(), on);
        // The rows and the section take their new places over a few turns of layout requests:
        // the layout is read once it has stopped moving.
        std::vector<std::pair<QString, QRect>> rows = shownRows();
        int height = routing->height();
        int unchanged = 0;
        ASSERT_TRUE(runUntil(
            [&] {
                const auto now = shownRows();
                // Counts looks in a row at which neither a row nor the section's height has
                // changed; one change sets the count back to 0. Five equal looks pass as settled,
                // because a single one can fall between two layout requests.
                unchanged = now == rows && routing->height() == height ? unchanged + 1 : 0;
                rows = now;
                height = routing->height();
                return unchanged >= 5;
            },
            10s));
        // Four rows are always there and the rules add four more. The exact count also guards the
        // loop and rows.back() below against an empty list.
        ASSERT_EQ(rows.size(), on ? 8u : 4u);
        for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
            // QRect::bottom() is top + height - 1: a row of height 50 at 0 ends at 49, and a
            // neighbour that touches it starts at 50.
            EXPECT_LE(rows[i].second.bottom(), rows[i + 1].second.top())
                << "rules " << on << ": row " << i << " overlaps the next";
        }
        EXPECT_LE(rows.back().second.bottom(), routing->height()) << "rules " << on;
    }
}

// The title of a screen starts at the back arrow in either reading direction: its text lies at
// the arrow's side of the title's room, not at the far end of the bar.
TEST_F(SettingsScreenTest, RealWindowTheArabicTitleStandsBesideTheBackArrow) {
    for (const char* language : {"en", "ar"}) {
        InterfaceLanguage::set(language);
        open();
        ScreenAppBar* bar = m_screen->appBar();
        auto* title = bar->findChild<TextLabel*>();
        ASSERT_NE(title, nullptr);
        // The title's own rectangle may be wider than its text, so its geometry cannot tell where
        // the letters stand. The bar is drawn into a picture and the letters are looked for there.
        const QImage picture = bar->grab().toImage();
        const QRect room = title->geometry();
        int first = -1;
        int last = -1;
        for (int x = room.left(); x <= room.right(); ++x) {
            for (int y = room.top(); y <= room.bottom(); ++y) {
                const QRgb pixel = picture.pixel(x, y);
                // A bright, mostly opaque pixel counts as part of a letter, as the title is light
                // on a darker bar. One such pixel is enough for a column, so the search goes on
                // with the next column.
                if (qAlpha(pixel) > 128 && qGray(pixel) > 160) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        ASSERT_GE(first, 0) << language << ": no title drawn";
        const QRect arrow = bar->backButton()->geometry();
        // The arrow leads the title in the reading direction: in Arabic it is right of the title's
        // room and the last letter column must reach the right end, in English it is the mirror
        // image. Four pixels are allowed for the blank space around a letter.
        if (std::string(language) == "ar") {
            EXPECT_GT(arrow.left(), room.right()) << "the arrow is not at the right";
            EXPECT_GE(last, room.right() - 4) << "the title stands away from the arrow";
        } else {
            EXPECT_LT(arrow.right(), room.left());
            EXPECT_LE(first, room.left() + 4);
        }
    }
    InterfaceLanguage::set("en");
}

// Back with nothing changed leaves at once; a rule list, which its own screen stores, does not
// count. With a setting changed and not saved, Back asks first: dismissed, the screen stays;
// Discard leaves, stores nothing and puts the setting back as stored; Save stores and leaves, as
// the Save button does, or, when the settings cannot be stored, says why and stays.
TEST_F(SettingsScreenTest, BackAsksAboutChangesNotSavedAndSaveStoresThem) {
    const auto back = [this] {
        m_screen->appBar()->backButton()->click();
        processEvents();
    };
    // Searched anew at each call, because each Back that asks opens a new dialog and the earlier
    // one is gone once it has been answered.
    const auto question = [this] { return m_window->findChild<UnsavedChangesDialog*>(); };
    const QStringList popped{QStringLiteral("pop")};
    m_settings->setRoutingRuleByType(RuleType::proxy, {"example.com"});
    back();
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(m_navigation.calls, popped);

    m_navigation.calls.clear();
    flip("blockAdvertisements");
    back();
    ASSERT_NE(question(), nullptr);
    EXPECT_TRUE(m_navigation.calls.isEmpty()) << "not before the answer";
    // Dismissing through the barrier is the way out without an answer. The edit has to survive it,
    // so the next Back asks again.
    ModalBarrier::of(question())->dismiss();
    processEvents();
    EXPECT_TRUE(m_navigation.calls.isEmpty());
    EXPECT_TRUE(m_settings->state().adsBlocker());
    back();
    ASSERT_NE(question(), nullptr);
    question()->discardButton()->click();
    processEvents();
    EXPECT_EQ(m_navigation.calls, popped);
    EXPECT_FALSE(m_settings->state().adsBlocker());
    // Discard puts back only what Save would have stored. The rule list was set before the
    // question and is kept.
    EXPECT_EQ(m_settings->state().proxyRoutingRules(), SettingsState::TextList{"example.com"});
    // The key's absence shows more than a value of false would: neither the flip nor Discard has
    // written the setting.
    EXPECT_EQ(preferenceFile().find("adsBlocker"), std::string::npos);

    open();
    m_navigation.calls.clear();
    flip("blockAdvertisements");
    // One good change and one that cannot be stored. Save has to refuse them together, and the
    // later Back with a valid port still finds the switch unsaved and asks again.
    type("serverPort", "");
    back();
    question()->saveButton()->click();
    processEvents();
    EXPECT_TRUE(m_navigation.calls.isEmpty()) << "an empty port is not stored";
    EXPECT_EQ(m_messages.shown.size(), 1);
    type("serverPort", "10811");
    back();
    question()->saveButton()->click();
    processEvents();
    EXPECT_EQ(m_navigation.calls, popped);
    EXPECT_NE(preferenceFile().find("adsBlocker"), std::string::npos);
    EXPECT_FALSE(m_settings->hasUnsavedChanges());

    open();
    m_navigation.calls.clear();
    flip("blockAdvertisements");
    m_screen->saveButton()->click();
    // No events are processed between the click and this check: the button stores and leaves
    // within the click itself.
    EXPECT_EQ(m_navigation.calls, popped);
    EXPECT_EQ(question(), nullptr);
    restartPreferences();
    // The previous part stored true, so false can only come from this Save. A missing key would
    // give an empty optional, which does not equal false.
    EXPECT_EQ(m_store->getBool("adsBlocker"), false) << "as the next run reads it";
}

// The route's screen over a container: Save works the home screen's LAN line out again from the
// saved settings, and the list opens where the user left it during the run.
class SettingsRouteTest : public SettingsScreenTest {
protected:
    SettingsRouteTest() {
        // The overrides are in place before anything is read from the container, so the route's
        // screen works on the same settings and sections as the fixture, and flip() and m_settings
        // go on describing it.
        m_container.overrideWithValue(settingsNotifierProvider, m_settings);
        m_container.overrideWithValue(accordionStateProvider, m_sections);
        m_container.overrideWithValue(
            lanAddressProvider,
            std::shared_ptr<LanAddress>(std::make_shared<FakeLanAddress>("192.168.1.20")));
        // The container has its own navigator and messenger keys, apart from the fixture's. The
        // same recorders are attached, so the checks on calls and messages work for both kinds of
        // screen.
        m_container.read(navigatorKeyProvider)->attach(m_navigation);
        m_container.read(scaffoldMessengerKeyProvider)->attach(m_messages);
    }
    SettingsScreen* openRoute() {
        delete m_screen;
        m_screen =
            qobject_cast<SettingsScreen*>(SettingsScreen::getRoute(m_container).build(std::any()));
        // The route builds the screen without a parent. Giving it one makes the window its owner,
        // and as setParent() hides a widget, show() has to come after it.
        m_screen->setParent(m_window.get());
        m_screen->setGeometry(m_window->rect());
        m_screen->show();
        processEvents();
        return m_screen;
    }
    QString lanLine() {
        const auto& line = m_container.read(proxyConnectionFromLanProvider)->state();
        // "(none)" stands for a line that has no value yet, so that waiting for an empty line does
        // not end before the line has been worked out.
        return line.hasValue() ? QString::fromStdString(line.value()) : QStringLiteral("(none)");
    }
    ProviderContainer m_container;
};

TEST_F(SettingsRouteTest, SaveWithLanAccessGivesTheLanLine) {
    // Waits for the first result, which is empty while LAN access is off. From here on a change of
    // the line can only come from the test's own steps.
    ASSERT_TRUE(runUntil([&] { return lanLine() == QString(); }));
    openRoute();
    flip("allowConnectionsFromLAN");
    // An edit alone changes nothing: the line follows what is saved.
    processEvents();
    EXPECT_EQ(lanLine(), QString());
    m_screen->saveButton()->click();
    const QString expected = QStringLiteral("SOCKS: 192.168.1.20:%1\nHTTP Proxy: 192.168.1.20:%2")
                                 .arg(QString::fromStdString(m_settings->state().socksProxyPort()),
                                      QString::fromStdString(m_settings->state().httpProxyPort()));
    EXPECT_TRUE(runUntil([&] { return lanLine() == expected; })) << lanLine().toStdString();
    EXPECT_EQ(m_navigation.calls, QStringList{QStringLiteral("pop")});

    openRoute();
    // The saved value is now on, so this flip switches access off, and saving it has to take the
    // line away again.
    flip("allowConnectionsFromLAN");
    m_screen->saveButton()->click();
    EXPECT_TRUE(runUntil([&] { return lanLine() == QString(); })) << lanLine().toStdString();
}

TEST_F(SettingsRouteTest, TheListKeepsItsScrollPositionForTheRun) {
    for (const char* section : {"general", "connection", "routing", "advanced", "configuration"}) {
        // Toggling an open section would fold it, so only closed ones are toggled; the page needs
        // its full length here.
        if (!m_sections->isOpen(section)) {
            m_sections->toggle(section);
        }
    }
    QScrollBar* bar = openRoute()->scrollArea()->verticalScrollBar();
    // setValue() cuts its argument to the bar's maximum. Until the page is longer than 600, the
    // position could not be set to exactly that value.
    ASSERT_TRUE(runUntil([&] { return bar->maximum() > 600; })) << bar->maximum();
    bar->setValue(600);
    processEvents();
    openRoute();
    // The old bar died with the old screen, so it is fetched again. The position may come back
    // only when the new page has its height, hence the wait.
    bar = m_screen->scrollArea()->verticalScrollBar();
    EXPECT_TRUE(runUntil([&] { return bar->value() == 600; })) << bar->value();
    // A new container is a new run: the list starts at the top.
    ProviderContainer other;
    other.overrideWithValue(settingsNotifierProvider, m_settings);
    other.overrideWithValue(accordionStateProvider, m_sections);
    // Owned here although the window is its parent: destroyed at the end of the test, it takes
    // itself off the window's children. It is declared after its container and so goes before it.
    std::unique_ptr<QWidget> fresh(SettingsScreen::getRoute(other).build(std::any()));
    fresh->setParent(m_window.get());
    fresh->setGeometry(m_window->rect());
    fresh->show();
    processEvents();
    // Settings and sections are the same objects as before, so the only thing left to carry the
    // position is the container, and a new one has none.
    EXPECT_EQ(
        qobject_cast<SettingsScreen*>(fresh.get())->scrollArea()->verticalScrollBar()->value(), 0);
}

TEST_F(SettingsScreenTest, AnEmptyPortIsNotSavedAndTheScreenStays) {
    type("serverPort", "");
    m_screen->saveButton()->click();
    EXPECT_TRUE(m_navigation.calls.isEmpty());
    ASSERT_EQ(m_messages.shown.size(), 1);
    // An empty file is accepted as well, since the test may not have stored anything at all by
    // then.
    EXPECT_TRUE(preferenceFile().empty() ||
                preferenceFile().find("\"httpProxyPort\":\"\"") == std::string::npos);
}

TEST_F(SettingsScreenTest, SaveOnAFullDiskSaysSoAndTheScreenStays) {
    FullDisk disk;
    // The store, the repository and the notifier are built anew, each on the one before, so that
    // saving goes to the small disk. The screen follows at open().
    m_store = SharedPreferences::open(SharedPreferences::filePathIn(disk.path()));
    m_preferences = std::make_shared<SharedPreferencesRepository>(m_store, m_protection);
    m_settings = std::make_shared<SettingsNotifier>(m_preferences, database(), m_dns);
    // Written while there is still room, so the file holds a known value that the failed save must
    // leave intact. The disk is filled only after this and after the screen is built.
    ASSERT_TRUE(m_store->setBool("adsBlocker", false));
    open();
    disk.fill();
    flip("blockAdvertisements");
    m_screen->saveButton()->click();
    EXPECT_TRUE(m_navigation.calls.isEmpty());
    EXPECT_EQ(m_messages.shown,
              QStringList{disk.isTmpfs() ? InterfaceLanguage::texts().noSpaceLeft()
                                         : InterfaceLanguage::texts().yourChangesNotSaved()});
    // Opened a second time to read the file itself and not what m_store holds in memory. A lost
    // key counts as true here, so a damaged or emptied file fails the test too.
    EXPECT_FALSE(SharedPreferences::open(SharedPreferences::filePathIn(disk.path()))
                     ->getBool("adsBlocker")
                     .value_or(true));
}

// The user was told that "Enable Mux" was not saved: once there is room again, the next write of
// the preferences for another reason (a form stores its own key) does not store it either, and
// the store reads the value of before.
TEST_F(SettingsScreenTest, ARefusedSaveStaysUnsavedAfterRoomComesBack) {
    FullDisk disk;
    m_store = SharedPreferences::open(SharedPreferences::filePathIn(disk.path()));
    m_preferences = std::make_shared<SharedPreferencesRepository>(m_store, m_protection);
    m_settings = std::make_shared<SettingsNotifier>(m_preferences, database(), m_dns);
    ASSERT_TRUE(m_store->setBool("mux", false));
    open();
    disk.fill();
    flip("enableMux");
    // The edit lives in the state alone at this point; the save below is what the full disk
    // refuses.
    ASSERT_TRUE(m_settings->state().mux());
    m_screen->saveButton()->click();
    ASSERT_EQ(m_messages.shown.size(), 1);
    // The refused value must leave the store's memory as well, or the next successful write would
    // carry it into the file.
    EXPECT_EQ(m_store->getBool("mux"), false);

    disk.release();
    // An unrelated key is written with room available. If the refused value were still waiting in
    // the store, it would reach the disk now.
    ASSERT_TRUE(m_store->setString("current_vpn_id", "a-form-wrote-this"));
    // A separate store on the same file shows what was really written; m_store is then checked on
    // its own below.
    const auto stored = SharedPreferences::open(SharedPreferences::filePathIn(disk.path()));
    EXPECT_EQ(stored->getString("current_vpn_id"), "a-form-wrote-this");
    EXPECT_EQ(stored->getBool("mux"), false);
    EXPECT_EQ(m_store->getBool("mux"), false);
}

TEST_F(SettingsScreenTest, SectionsStayAsTheUserLeftThemForTheRun) {
    EXPECT_FALSE(m_screen->section("routing")->isOpen());
    m_screen->section("routing")->header()->click();
    processEvents();
    EXPECT_TRUE(m_sections->isOpen("routing"));
    open();
    EXPECT_TRUE(m_screen->section("routing")->isOpen());
    EXPECT_FALSE(m_screen->section("general")->isOpen());
    // Toggling returns the sections' new states, and "general", closed until now, is reported
    // open.
    EXPECT_EQ(m_sections->toggle("general").at("general"), true);
}

TEST_F(SettingsScreenTest, Screenshots) {
    // The platform's name is part of the folder, so pictures from a run without a display and from
    // a real window do not overwrite each other.
    const QString dir = testBuildPath(u"/test-output/settings/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    flip("enableMux");
    for (const char* key : {"general", "connection", "routing", "advanced", "configuration"}) {
        m_sections->toggle(key);
    }
    for (const char* language : {"en", "ar", "zh"}) {
        InterfaceLanguage::set(language);
        open();
        ASSERT_TRUE(runUntilSectionsSettle(*m_screen));
        EXPECT_EQ(m_screen->appBar()->title(), InterfaceLanguage::texts().settings());
        EXPECT_EQ(m_screen->layoutDirection(),
                  std::string(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        auto* scroll = m_screen->findChild<QScrollArea*>();
        // The whole list, page by page.
        for (int page = 0; page < 8; ++page) {
            // Each step is 200 less than the window's height, so neighbouring pictures overlap:
            // with a height of 900 they start at 0, 700, 1400 and so on. The bar stops at its
            // maximum, which ends the loop; eight pictures are the limit.
            scroll->verticalScrollBar()->setValue(page * (m_window->height() - 200));
            processEvents();
            const QImage picture = m_window->grab().toImage();
            ASSERT_FALSE(picture.isNull());
            picture.save(
                dir + QStringLiteral("/settings_%1_%2.png").arg(QLatin1String(language)).arg(page));
            if (scroll->verticalScrollBar()->value() == scroll->verticalScrollBar()->maximum()) {
                break;
            }
        }
        // The Routing section with the custom rules shown, whole.
        if (!m_settings->state().routingProxyRule()) {
            flip("routingProxyRule");
        }
        processEvents();
        scroll->ensureWidgetVisible(m_screen->section("routing"), 0, 0);
        processEvents();
        EXPECT_TRUE(m_window->grab().toImage().save(
            dir + QStringLiteral("/settings_routing_%1.png").arg(QLatin1String(language))));
        // The language picker over the screen: every row with its code in one column.
        auto picking = LanguagePickerDialog::openDialog(m_screen, language);
        processEvents();
        EXPECT_TRUE(m_window->grab().toImage().save(
            dir + QStringLiteral("/language_picker_%1.png").arg(QLatin1String(language))));
        auto* dialog = m_window->findChild<LanguagePickerDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->list()->verticalScrollBar()->isVisible()) << language;
        // The dialog is closed and its task finished in each round, so the search in the next
        // language cannot find the old one.
        dialog->cancelButton()->click();
        EXPECT_EQ(runTask(std::move(picking)), std::nullopt);
    }
    InterfaceLanguage::set("en");
}

// The question on leaving with a change not saved, in English and in Arabic (as after picking
// Arabic in the settings): over the settings, its title, text and both answers in the language,
// whole inside the window, the answers in the reading order of the language.
TEST_F(SettingsScreenTest, LeavingWithChangesScreenshots) {
    const QString dir = testBuildPath(u"/test-output/settings/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        InterfaceLanguage::set(language);
        // The settings get the language as well as the interface, so this may be an unsaved change
        // of its own beside the flipped switch. Discard at the end of the round has to take back
        // both.
        m_settings->change({.language = language});
        open();
        flip("blockAdvertisements");
        m_screen->appBar()->backButton()->click();
        processEvents();
        auto* question = m_window->findChild<UnsavedChangesDialog*>();
        ASSERT_NE(question, nullptr);
        const QImage picture = windowPicture(m_window.get());
        EXPECT_TRUE(picture.save(
            dir + QStringLiteral("/leaving_with_changes_%1.png").arg(QLatin1String(language))));
        // The expected texts are looked up by language code and not through the interface, so an
        // interface left in the wrong language would be noticed.
        const auto texts = lookupAppLocalizations(language);
        QStringList shown;
        for (const TextLabel* label : question->findChildren<TextLabel*>()) {
            shown << label->text();
        }
        // The comparison covers the number and order of the labels too: the title, then the text,
        // and nothing else.
        EXPECT_EQ(shown, (QStringList{texts->unsavedChangesTitle(), texts->unsavedChangesBody()}));
        EXPECT_EQ(question->saveButton()->text(), texts->save());
        EXPECT_EQ(question->discardButton()->text(), texts->discardChanges());
        // The box and the buttons are mapped to the window's coordinates, so that rectangles from
        // different parents can be compared.
        const QRect box(question->mapTo(m_window.get(), QPoint()), question->size());
        EXPECT_TRUE(m_window->rect().contains(box));
        for (const QPushButton* answer : {question->saveButton(), question->discardButton()}) {
            EXPECT_TRUE(
                box.contains(QRect(answer->mapTo(m_window.get(), QPoint()), answer->size())));
            EXPECT_GE(answer->width(), answer->sizeHint().width()) << "the answer whole";
        }
        const bool saveFirstFromTheLeft =
            question->saveButton()->mapTo(m_window.get(), QPoint()).x() <
            question->discardButton()->mapTo(m_window.get(), QPoint()).x();
        // Discard comes first in reading order and Save last. In English Save is therefore on the
        // right and the comparison gives false; in Arabic it is on the left and gives true.
        EXPECT_EQ(saveFirstFromTheLeft, std::string(language) == "ar");
        question->discardButton()->click();
        processEvents();
        EXPECT_FALSE(m_settings->hasUnsavedChanges());
    }
    InterfaceLanguage::set("en");
}

}  // namespace

namespace {

// The failed download's tile at the end of the settings, narrow and wide: no text or button
// overlaps another, each has the height its wrapped text needs, and all stay inside the tile.
TEST_F(SettingsScreenTest, GeoDownloadErrorTileScreenshots) {
    const QString dir = testBuildPath(u"/test-output/settings/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    // With no connection reported, a download fails without using the network. This one notifier
    // serves the four rounds of language and width, while the screen is built anew for each.
    auto notifier = std::make_shared<GeoipAssetsNotifier>(GeoipAssetsNotifier::Dependencies{
        .preferences = m_preferences,
        .geoData = std::make_shared<GeoDatRepository>(database(), [] { return std::string(); }),
        .connectivity =
            std::make_shared<FakeConnectivity>(std::vector<ConnectionType>{ConnectionType::None}),
        .apiBase = "http://127.0.0.1:9",
        .applicationSupportPath = [this] { return m_folder.path().toStdString(); },
        .clock = &m_clock});
    m_sections->toggle("configuration");
    for (const char* language : {"en", "ar"}) {
        for (const int width : {360, 800}) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(width));
            InterfaceLanguage::set(language);
            delete m_screen;
            m_window->resize(width, 900);
            // Built here and not by open(), which passes neither the download notifier nor the
            // clock.
            m_screen = new SettingsScreen({.settings = m_settings,
                                           .sections = m_sections,
                                           .navigator = m_navigator,
                                           .messenger = m_messenger,
                                           .geoAssets = notifier,
                                           .clock = &m_clock},
                                          m_window.get());
            m_screen->setGeometry(m_window->rect());
            m_screen->show();
            ASSERT_TRUE(runUntilSectionsSettle(*m_screen));
            auto* tile = m_screen->findChild<GeoipDownloadAction*>();
            ASSERT_TRUE(tile);
            tile->downloadButton()->click();
            ASSERT_TRUE(runUntil([&] { return !tile->errorText().isEmpty(); }));
            // The error text makes the tile and its section taller, so the layout has to settle a
            // second time before anything is measured.
            ASSERT_TRUE(runUntilSectionsSettle(*m_screen));
            processEvents();
            auto* scroll = m_screen->findChild<QScrollArea*>();
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            processEvents();

            std::vector<QWidget*> parts;
            for (auto* label : tile->findChildren<TextLabel*>()) {
                // Visible to the tile means not hidden within it, whatever its ancestors do, so
                // buttons and labels hidden in the present state are left out.
                if (label->isVisibleTo(tile)) {
                    EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                        << label->text().toStdString();
                    parts.push_back(label);
                }
            }
            for (auto* button : tile->findChildren<QPushButton*>()) {
                if (button->isVisibleTo(tile)) {
                    parts.push_back(button);
                }
            }
            ASSERT_GE(parts.size(), 5u);  // title, hint, Retry; the error and its Retry
            // Parts may sit in different inner widgets; mapping them to the tile gives rectangles
            // that can be compared with each other and with the tile's own.
            const auto area = [&](QWidget* part) {
                return QRect(part->mapTo(tile, QPoint(0, 0)), part->size());
            };
            for (std::size_t i = 0; i < parts.size(); ++i) {
                EXPECT_TRUE(tile->rect().contains(area(parts[i]))) << i;
                // Starting after i compares each pair once and no part with itself: five parts
                // give ten pairs. Parts that only touch do not intersect.
                for (std::size_t j = i + 1; j < parts.size(); ++j) {
                    EXPECT_FALSE(area(parts[i]).intersects(area(parts[j]))) << i << " " << j;
                }
            }
            m_window->grab().save(dir + QStringLiteral("/geo_error_tile_%1_%2.png")
                                            .arg(QLatin1String(language))
                                            .arg(width));
        }
    }
    InterfaceLanguage::set("en");
}

// The time of the last download goes on while the tile shows, as the clock moves.
TEST_F(SettingsScreenTest, TheGeoDownloadTileShowsTheLastTimeAsItGoesOnAndAFailureWithRetry) {
    // Set before the tile is built, and counted back from the test's clock rather than the real
    // one, so the age is exactly five minutes.
    m_preferences->setLastGeoipDownloadTime(DateTime::fromClock(m_clock.now() - 5min));
    auto connectivity =
        std::make_shared<FakeConnectivity>(std::vector<ConnectionType>{ConnectionType::None});
    auto notifier = std::make_shared<GeoipAssetsNotifier>(GeoipAssetsNotifier::Dependencies{
        .preferences = m_preferences,
        .geoData = std::make_shared<GeoDatRepository>(database(), [] { return std::string(); }),
        .connectivity = connectivity,
        .apiBase = "http://127.0.0.1:9",
        .applicationSupportPath = [this] { return m_folder.path().toStdString(); },
        .clock = &m_clock});
    // Lives on the stack with the window as parent. It is destroyed at the end of the test, before
    // the window, and takes itself off the window's children.
    GeoipDownloadAction tile(notifier, m_clock, m_window.get());
    tile.show();
    processEvents();
    EXPECT_EQ(tile.subtitle(), QStringLiteral("Last downloaded: 5 minutes ago"));
    m_clock.advance(1min);
    // No events are processed after the clock moves, so the tile has to renew its text as part of
    // the clock's advance.
    EXPECT_EQ(tile.subtitle(), QStringLiteral("Last downloaded: 6 minutes ago"));
    m_clock.advance(1h);
    // 5 + 1 + 60 minutes make 66, shown as whole hours with the rest dropped.
    EXPECT_EQ(tile.subtitle(), QStringLiteral("Last downloaded: 1 hour ago"));
    EXPECT_TRUE(tile.errorText().isEmpty());
    tile.downloadButton()->click();
    // The download runs as a task, so the tile is read only after the notifier reports its end.
    ASSERT_TRUE(runUntil([&] { return !notifier->state().isDownloading; }));
    EXPECT_EQ(tile.errorText(), QStringLiteral("No internet connection available"));
    // After a failure Retry takes the place of the download button, so just one of the two is
    // offered.
    EXPECT_FALSE(tile.retryButton()->isHidden());
    EXPECT_TRUE(tile.downloadButton()->isHidden());
}

}  // namespace
