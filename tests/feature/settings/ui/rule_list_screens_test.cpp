/*
 * Runs the screens for address rules and for check sites, with the dialog that adds entries to
 * both. The tests go the way a user does, from the add button through the dialog to the list. They
 * then compare the rows with the database, the messages and, for rules, the state of the settings
 * notifier. Screens, dialog and notifier work on the same test database, so a saved entry reaches
 * the list and the settings without being passed between them.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>

#include "core/model/domain.h"
#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"
#include "core/navigation/navigation.h"
#include "core/repository/dao/domain_dao.h"
#include "core/repository/dao/routing_rule_dao.h"
#include "feature/settings/settings_notifier.h"
#include "feature/settings/settings_test_bed.h"
#include "feature/settings/ui/entry_list_page.h"
#include "feature/settings/ui/entry_list_row.h"
#include "feature/settings/ui/network_address_dialog.h"
#include "feature/settings/ui/screen_messenger.h"
#include "feature/settings/ui/site_checker_screen.h"
#include "feature/settings/ui/url_rule_screen.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "view/components/confirmation_dialog.h"
#include "view/dialog/modal_barrier.h"
#include "view/view_test_window.h"
#include "view/widgets/switch_button.h"

namespace {

// Nothing is attached to the navigator key here, unlike the messenger key: these tests never look
// at navigation.
class RuleListScreensTest : public ::testing::Test, public SettingsTestBed {
protected:
    RuleListScreensTest() {
        installTheme();
        m_messenger->attach(m_messages);
        m_window = makeThemedWindow({600, 700});
    }

    // The type decides which rules the screen lists and which type an added one gets. The title is
    // the same for every type.
    URLRuleScreen* openRules(RuleType type) {
        auto* screen =
            new URLRuleScreen({.database = database(),
                               .settings = m_settings,
                               .navigator = m_navigator,
                               .messenger = m_messenger},
                              URLRuleParam{QStringLiteral("Rules"), type}, m_window.get());
        show(screen);
        return screen;
    }
    SiteCheckerScreen* openSites() {
        auto* screen = new SiteCheckerScreen(
            {.database = database(), .navigator = m_navigator, .messenger = m_messenger},
            m_window.get());
        show(screen);
        return screen;
    }
    // The second round of events handles what the first one queued. Rows read from the database
    // may still need a runUntil.
    void show(QWidget* screen) {
        screen->setGeometry(m_window->rect());
        screen->show();
        processEvents();
        processEvents();
    }
    // Looked up afresh on each call, since a dialog is gone once it closes. Null means that no
    // barrier is open or that it holds another kind of dialog, such as the question before
    // deleting.
    NetworkAddressDialog* dialog() const {
        auto* barrier = m_window->findChild<ModalBarrier*>();
        return barrier ? qobject_cast<NetworkAddressDialog*>(barrier->dialog()) : nullptr;
    }
    // Adds through the add button and the dialog, as a user does.
    void add(EntryListPage* page, const char* text) {
        // Does not check that the entry was accepted: after a refused text the dialog is still
        // open, which the screenshot test relies on.
        page->addButton()->click();
        ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }));
        dialog()->field()->setText(QString::fromUtf8(text));
        dialog()->saveButton()->click();
        processEvents();
        processEvents();
    }
    QStringList titles(EntryListPage* page) const {
        QStringList result;
        for (const auto* row : page->rows()) {
            result << row->title();
        }
        return result;
    }

    // The test bed is a base class, so m_preferences and m_dns are already set when this runs.
    std::shared_ptr<SettingsNotifier> m_settings =
        std::make_shared<SettingsNotifier>(m_preferences, database(), m_dns);
    std::shared_ptr<GlobalKey<Navigation>> m_navigator = std::make_shared<GlobalKey<Navigation>>();
    std::shared_ptr<GlobalKey<Messenger>> m_messenger = std::make_shared<GlobalKey<Messenger>>();
    ScreenMessenger m_messages;
    std::unique_ptr<QWidget> m_window;
};

TEST_F(RuleListScreensTest, AddedRulesStoreTheirHostOrAddressAndReachTheSettings) {
    auto* screen = openRules(RuleType::proxy);
    EXPECT_TRUE(screen->page()->rows().empty());
    add(screen->page(), "https://www.example.org/path?q=1");
    add(screen->page(), "198.51.100.7/24");
    ASSERT_TRUE(runUntil([&] { return screen->page()->rows().size() == 2; }));
    // The address comes first although it was added second, so the rows do not follow the order of
    // adding.
    EXPECT_EQ(titles(screen->page()),
              (QStringList{QStringLiteral("198.51.100.7"), QStringLiteral("www.example.org")}));
    EXPECT_EQ(m_settings->state().proxyRoutingRules(),
              (SettingsState::TextList{"198.51.100.7", "www.example.org"}));

    // Switched off, it leaves the record's list at once.
    screen->page()->rows()[0]->switchButton()->click();
    // The first row is the address, so the host name is what remains. The wait is needed because
    // the notifier learns of the change through the database.
    ASSERT_TRUE(runUntil([&] {
        return m_settings->state().proxyRoutingRules() ==
               SettingsState::TextList{"www.example.org"};
    }));
}

TEST_F(RuleListScreensTest, ADuplicateOfTheSameTypeIsRefusedAndAnotherTypeTakesIt) {
    auto* bypass = openRules(RuleType::bypass);
    add(bypass->page(), "example.com");
    // A different text, but it reduces to the same host, "example.com", and that is what is
    // compared.
    add(bypass->page(), "http://example.com/again");
    EXPECT_EQ(m_messages.shown, QStringList{QStringLiteral("Your IP or URL is already added!")});
    delete bypass;
    auto* block = openRules(RuleType::block);
    add(block->page(), "example.com");
    ASSERT_TRUE(runUntil([&] { return block->page()->rows().size() == 1; }));
    // Still the one message from the bypass screen: the same host under another type raised none.
    EXPECT_EQ(m_messages.shown.size(), 1);
}

TEST_F(RuleListScreensTest, TheDialogSaysWhatIsWrong) {
    auto* screen = openRules(RuleType::proxy);
    screen->page()->emptyAddButton()->click();
    ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }));
    // An empty field has its own message, different from the one for a text that is neither an
    // address nor a URL.
    dialog()->saveButton()->click();
    EXPECT_EQ(dialog()->error(), QStringLiteral("Please enter a domain"));
    dialog()->field()->setText(QStringLiteral("hello world"));
    dialog()->saveButton()->click();
    EXPECT_EQ(dialog()->error(), QStringLiteral("Please enter a IP or URL"));
    dialog()->cancelButton()->click();
    processEvents();
    // Cancel closes the dialog even while it shows an error, and the check below proves that
    // neither attempt stored anything.
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(
        m_database->routingRuleDao().watchRoutingRulesByType(RuleType::proxy).fetch().empty());
}

TEST_F(RuleListScreensTest, DeletingAsksFirst) {
    auto* screen = openRules(RuleType::block);
    add(screen->page(), "ads.example.net");
    ASSERT_TRUE(runUntil([&] { return screen->page()->rows().size() == 1; }));
    // The refusal has to come first, because the second round needs the row that it left in place.
    for (const bool confirm : {false, true}) {
        screen->page()->rows()[0]->deleteButton()->click();
        ASSERT_TRUE(runUntil([&] { return m_window->findChild<ModalBarrier*>() != nullptr; }));
        auto* question =
            qobject_cast<ConfirmationDialog*>(m_window->findChild<ModalBarrier*>()->dialog());
        (confirm ? question->yesButton() : question->cancelButton())->click();
        processEvents();
        processEvents();
        // One row is left after cancel and none after yes.
        EXPECT_EQ(screen->page()->rows().size(), confirm ? 0u : 1u);
    }
}

TEST_F(RuleListScreensTest, CheckSitesKeepTheSeededOnesAndStoreTheUrlAlone) {
    auto* screen = openSites();
    ASSERT_TRUE(runUntil([&] { return !screen->page()->rows().empty(); }));
    // These are pointers to the rows as they are now. After the add below only their number is
    // used.
    const auto seeded = screen->page()->rows();
    const auto stored = m_database->domainDao().watchDomains().fetch();
    ASSERT_EQ(stored.size(), seeded.size());
    int preliminary = 0;
    for (std::size_t i = 0; i < seeded.size(); ++i) {
        // The screen lists the sites in the order of the query, so row and record can be compared
        // by index.
        EXPECT_EQ(seeded[i]->title().toStdString(), stored[i].domainName);
        // A preliminary site has no delete button, and every other site has one.
        EXPECT_EQ(seeded[i]->deleteButton() == nullptr, stored[i].preliminary)
            << stored[i].domainName;
        preliminary += stored[i].preliminary ? 1 : 0;
    }
    // Makes sure that the loop met at least one preliminary site. Otherwise the check for a
    // missing button would have proved nothing.
    EXPECT_GT(preliminary, 0);
    // The blanks around the text are dropped but the path is kept, whereas a rule keeps only the
    // host.
    add(screen->page(), "  https://www.example.org/check  ");
    ASSERT_TRUE(runUntil([&] { return screen->page()->rows().size() == seeded.size() + 1; }));
    const auto sites = m_database->domainDao().watchDomains().fetch();
    EXPECT_TRUE(std::any_of(sites.begin(), sites.end(), [](const Domain& site) {
        return site.domainName == "https://www.example.org/check" && !site.preliminary;
    }));
    // Without the blanks this equals the stored URL, so it is refused as a duplicate.
    add(screen->page(), "https://www.example.org/check");
    EXPECT_EQ(m_messages.shown, QStringList{QStringLiteral("Your URL is already added!")});
}

// The one-field dialogs after a refused Save, in English and Arabic, for a person to look at under
// test-output/settings: the message stands under the field's frame, not over its border.
TEST_F(RuleListScreensTest, RefusedDialogScreenshots) {
    m_window->setWindowTitle(QStringLiteral("skarnelio"));
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        InterfaceLanguage::set(language);
        const AppLocalizations& texts = InterfaceLanguage::texts();
        for (const bool sites : {true, false}) {
            // The casts give both branches one type, which the conditional operator needs for two
            // different screen classes.
            QWidget* screen = sites ? static_cast<QWidget*>(openSites())
                                    : static_cast<QWidget*>(openRules(RuleType::proxy));
            // Refused by both screens, so the dialog stays open with its error for the picture.
            add(screen->findChild<EntryListPage*>(), "not a url");
            ASSERT_TRUE(dialog());
            EXPECT_EQ(dialog()->error(),
                      sites ? texts.pleaseEnterValidUrl() : texts.pleaseEnterValidIpOrUrl());
            const QString name = sites ? QStringLiteral("add_url_refused_%1.png")
                                       : QStringLiteral("add_ip_or_url_refused_%1.png");
            EXPECT_TRUE(windowPicture(m_window.get())
                            .save(screenshotFolder(QStringLiteral("settings")) + QLatin1Char('/') +
                                  name.arg(QLatin1String(language))));
            // The dialog has to be closed before the next round, or dialog() could find this one
            // instead of the new one.
            dialog()->cancelButton()->click();
            processEvents();
            delete screen;
        }
    }
    // The language holds for the whole process, so English is set again for the tests that follow.
    InterfaceLanguage::set("en");
}

}  // namespace
