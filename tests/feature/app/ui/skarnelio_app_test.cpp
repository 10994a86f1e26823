/*
 * Drives the whole application view over a container of fakes and checks what a user meets: start
 * links, routes, the update check, the first tutorial, the interface language and pictures of the
 * first-run overlays. An AppRun fills the container when it is built, and its start() adds the
 * last overrides and shows the App, so a test prepares its run between those two steps. The tests
 * then move time with the run's clock and let queued work happen through processEvents() or
 * runUntil(). The interface language is shared by the whole process, so the tests that may leave
 * it changed put English back at their end.
 */
#include "feature/app/ui/skarnelio_app.h"

#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>
#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "base/async/guarded_zone.h"
#include "base/async/spawn_guarded.h"
#include "core/app/maker_links.h"
#include "core/app/package_info.h"
#include "core/app_update/app_updater.h"
#include "core/repository/preference_keys.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/services/analytics_repository.h"
#include "feature/add_server/ui/add_server_screen.h"
#include "feature/add_server/ui/add_server_url_form.h"
#include "feature/add_server/ui/link_field.h"
#include "feature/app/ui/app.h"
#include "feature/app/ui/app_router.h"
#include "feature/app/ui/connection_stand_ins.h"
#include "feature/app/ui/sync_worker_stand_ins.h"
#include "feature/app_update/app_updater_notifier.h"
#include "feature/app_update/ui/app_update_dialog.h"
#include "feature/app_update/ui/app_update_screen.h"
#include "feature/developer/debug_log_file_repository_notifier.h"
#include "feature/developer/ui/database_viewer_page.h"
#include "feature/developer/ui/debug_overlay_page.h"
#include "feature/developer/ui/log_file_page.h"
#include "feature/developer/ui/log_page.h"
#include "feature/developer/ui/skn_vpn_generator_page.h"
#include "feature/developer/ui/telnet_tester_page.h"
#include "feature/developer/ui/websocket_page.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/home/show_case_repository.h"
#include "feature/home/ui/home_drawer.h"
#include "feature/home/ui/home_screen.h"
#include "feature/info/ui/about_screen.h"
#include "feature/info/ui/privacy_screen.h"
#include "feature/info/ui/remote_message_screen.h"
#include "feature/personal_servers/ui/personal_vpns_screen.h"
#include "feature/settings/geo_rule_detail_args.h"
#include "feature/settings/settings_notifier.h"
#include "feature/settings/ui/country_rules_list_screen.h"
#include "feature/settings/ui/country_rules_screen.h"
#include "feature/settings/ui/geo_rule_detail_screen.h"
#include "feature/settings/ui/language_picker_dialog.h"
#include "feature/settings/ui/settings_screen.h"
#include "feature/settings/ui/site_checker_screen.h"
#include "feature/settings/ui/url_rule_screen.h"
#include "feature/subscription/ui/subscription_form.h"
#include "feature/subscription/ui/subscription_screen.h"
#include "feature/tutorial/ui/tutorial_overlay.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "platform/app_links_provider.h"
#include "platform/fake/fake_analytics_repository.h"
#include "platform/fake/fake_app_links.h"
#include "platform/fake/fake_data_protection.h"
#include "platform/fake/fake_share_service.h"
#include "platform/fake/fake_url_opener.h"
#include "shared_channel/native_core_providers.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/test_clock.h"
#include "support/test_paths.h"
#include "view/ads/ads_screen.h"
#include "view/components/delete_confirmation_dialog.h"
#include "view/components/screen_app_bar.h"
#include "view/components/unsaved_changes_dialog.h"
#include "view/dialog/modal_barrier.h"
#include "view/router/message_page.h"
#include "view/router/router.h"
#include "view/snack_bar/snack_bar_host.h"
#include "view/view_test_window.h"

namespace {

// A locale that starts in English and is set by the test directly, with no settings behind it. A
// run that calls followSettingsLanguage() replaces it, and choose() then no longer steers that
// run's interface.
class SwitchableLocale final : public LocaleNotifier {
public:
    SwitchableLocale() : LocaleNotifier("en") {}
    void choose(const char* language) { setState(std::string(language)); }
};

// Stands for the update check without a network: the callback runs inside the call itself, so the
// answer is there as soon as the check was made.
class FakeUpdater final : public AppUpdater {
public:
    QCoro::Task<void> isUpdateVersionAvailable(
        std::function<void(bool force)> onAvailable) override {
        // Counted before the answer is looked at, so that a check that finds nothing counts as
        // well.
        ++checks;
        if (available) {
            onAvailable(*available);
        }
        co_return;
    }
    // Three cases: empty means no update and no callback, false an update that may wait, true a
    // required one. It has to be set before the run starts, because the check is made during
    // start-up.
    std::optional<bool> available;
    int checks = 0;
};

// A preference file of its own in the test's folder: a fresh installation.
QString freshPreferences() {
    // The counter lasts as long as the process, so runs within one test get different files:
    // prefs-1.json, then prefs-2.json, and so on.
    static int runs = 0;
    return QDir::home().filePath(QStringLiteral("prefs-%1.json").arg(++runs));
}

// One run of the application view over a container of fakes, with the preferences in the test's
// own folder (a later start of the same installation passes the earlier run's file).
struct AppRun {
    // Without installedAgoSeconds no installation date is stored at all. The default for the
    // preferences is evaluated at each call that leaves it out, so each such run gets a new file;
    // a caller that passes a path continues that installation.
    explicit AppRun(std::optional<std::int64_t> installedAgoSeconds = std::nullopt,
                    bool tutorialShown = false, bool withUpdateAndTutorial = true,
                    QString preferences = freshPreferences())
        : preferencesFile(std::move(preferences)) {
        auto store = SharedPreferences::open(preferencesFile);
        container.overrideWithValue(sharedPreferencesProvider, store);
        container.overrideWithValue<DataProtection>(dataProtectionProvider,
                                                    std::make_shared<FakeDataProtection>());
        if (installedAgoSeconds) {
            // The date is kept in milliseconds: for 2000 s it is the clock's present time minus
            // 2,000,000.
            store->setInt(PreferenceKeys::installationDate,
                          clock.nowMilliseconds() - *installedAgoSeconds * 1000);
        }
        if (tutorialShown) {
            store->setBool(PreferenceKeys::firstTutorialShown, true);
        }
        container.overrideWithValue(localeProvider, std::shared_ptr<LocaleNotifier>(locale));
        if (withUpdateAndTutorial) {
            container.overrideWithValue(appUpdaterProvider, std::shared_ptr<AppUpdater>(updater));
            // Given as a factory because the repository needs the container's own preferences and
            // home tab. The factory captures this run, so an AppRun has to stay where it was
            // built.
            container.overrideWith(showCaseRepositoryProvider, [this](ProviderContainer& c) {
                auto repository =
                    std::make_shared<ShowCaseRepository>(ShowCaseRepository::Dependencies{
                        .preferences = c.read(sharedPreferencesRepositoryProvider),
                        .tabs = c.read(homeTabProvider),
                        .clock = &clock,
                    });
                // Counts the starts of the first tutorial.
                tutorialSteps =
                    repository->sequence().listen([this](std::optional<ShowCaseStep> step) {
                        // Adds 1 when the sequence enters step one and 0 for other steps; an empty
                        // step, the sequence at rest, compares unequal and also adds 0.
                        starts += step == ShowCaseStep::one;
                    });
                return repository;
            });
        }
    }
    // Everything is overridden before App is built over the container. The update addresses are
    // copied into the options here, so checkUpdatesAt() has to be called earlier to have an
    // effect.
    void start(std::optional<QString> startLink = std::nullopt) {
        links = std::make_shared<FakeAppLinks>(std::move(startLink));
        container.overrideWithValue(appLinksProvider, std::shared_ptr<AppLinks>(links));
        container.overrideWithValue(
            analyticsRepositoryProvider,
            std::shared_ptr<AnalyticsRepository>(std::make_shared<FakeAnalyticsRepository>()));
        container.overrideWithValue(makerLinksProvider, std::make_shared<MakerLinks>());
        // The real update check behind the update page, with no address to ask unless given.
        container.overrideWithValue(
            appUpdaterOptionsProvider,
            std::make_shared<AppUpdaterNotifier::Options>(
                AppUpdaterNotifier::Options{.addresses = updateAddresses, .osKey = "linux"}));
        container.overrideWithValue(packageInfoProvider,
                                    std::make_shared<PackageInfo>(PackageInfo{"1.0.0", "1"}));
        container.overrideWithValue(urlOpenerProvider,
                                    std::shared_ptr<UrlOpener>(std::make_shared<FakeUrlOpener>()));
        // The fixed size gives the pictures and the clicks the same geometry in each run. The
        // window must be shown before click() can work, since a widget has no window handle until
        // its native window is created.
        app = std::make_unique<App>(container, clock);
        app->resize(800, 700);
        app->show();
    }
    // Usable after start(), as there is no App to ask before it.
    SkarnelioApp& view() { return *app->view(); }
    // In a run built without the tutorial override this gives the provider's usual repository.
    // Nothing counts its steps, so `starts` stays 0 there whatever happens.
    const ShowCaseRepository& tutorial() { return *container.read(showCaseRepositoryProvider); }
    // The update check of the run is the real one, asking `address`, as start-up makes it.
    void checkUpdatesAt(const QString& address) {
        updateAddresses = {address.toStdString()};
        // Takes the place of the FakeUpdater the constructor put in, whose count of checks then
        // stays at 0.
        container.overrideWith(appUpdaterProvider, [](ProviderContainer& c) {
            return std::shared_ptr<AppUpdater>(c.read(appUpdaterNotifierProvider));
        });
    }
    // The interface follows the settings' language, as in the application.
    void followSettingsLanguage() {
        // Takes the place of the SwitchableLocale from the constructor; call it before start().
        container.overrideWith(localeProvider, [](ProviderContainer& c) {
            return std::make_shared<LocaleNotifier>(c.read(settingsNotifierProvider));
        });
    }
    // A click through the window, as the window system delivers it.
    void click(const QWidget* widget) {
        // Sent to the window and not to the widget, so Qt itself finds what lies at that point. A
        // barrier lying over the widget would receive the click instead, which a direct call of
        // click() on a button could not show. The widget must be inside the App, as mapTo() needs
        // an ancestor.
        QTest::mouseClick(app->windowHandle(), Qt::LeftButton, {},
                          widget->mapTo(app.get(), widget->rect().center()));
        processEvents();
    }

    // Kept so that a test can hand the same file to a later run.
    QString preferencesFile;
    std::vector<std::string> updateAddresses;

    ProviderContainer container;
    // Put in first, so that the run's own preferences take their place.
    SyncWorkerStandIns syncWorker{container};
    TestClock clock;
    ConnectionStandIns connection{container, clock};
    // Null until start() makes it, because the start link is known only then.
    std::shared_ptr<FakeAppLinks> links;
    std::shared_ptr<FakeUpdater> updater = std::make_shared<FakeUpdater>();
    std::shared_ptr<SwitchableLocale> locale = std::make_shared<SwitchableLocale>();
    int starts = 0;
    Subscription tutorialSteps;
    // Last, so that the view goes first, while the clock, the fakes and the container it was built
    // over still exist.
    std::unique_ptr<App> app;
};

// Gives each test a run with the defaults: fake update check, switchable locale and no
// installation date. Without that date the tutorial is not due, so it does not get in the way of
// these tests.
class SkarnelioAppTest : public ::testing::Test {
protected:
    void start(std::optional<QString> startLink = std::nullopt) { run.start(std::move(startLink)); }
    SkarnelioApp& view() { return run.view(); }
    // The import field of the add-server screen shown, "" when another page is shown.
    QString addServerField() {
        const auto* page = qobject_cast<AddServerScreen*>(view().router()->currentPage());
        return page ? page->urlForm()->field()->text() : QString();
    }
    // The text of the message page shown, empty when another kind of page is shown.
    QString pageText() {
        const auto* page = qobject_cast<MessagePage*>(view().router()->currentPage());
        return page ? page->text() : QString();
    }

    // Must stay above the references below, which bind to its members.
    AppRun run;
    // References to the pointers and not copies: `links` and `app` are still null when the fixture
    // is built, and start() fills them later.
    std::shared_ptr<FakeAppLinks>& links = run.links;
    std::shared_ptr<FakeUpdater>& updater = run.updater;
    std::shared_ptr<SwitchableLocale>& locale = run.locale;
    std::unique_ptr<App>& app = run.app;
};

}  // namespace

// The link that started the application is handled once, after the first frame; later links
// are handled as they come.
TEST_F(SkarnelioAppTest, HandlesTheStartLinkAfterTheFirstFrameAndLaterLinks) {
    start(QStringLiteral("skn://config?url=vless%3A%2F%2Fid%40h%3A1"));
    // Checked before the event loop has run: the link is known but not yet acted on, so home is
    // still shown.
    EXPECT_EQ(view().router()->location(), QStringLiteral("/"));
    processEvents();
    EXPECT_EQ(links->initialLinkReads, 1);
    EXPECT_EQ(view().router()->location(), QStringLiteral("/add-server"));
    // The page lies on top of home, so there is something to go back to.
    EXPECT_EQ(view().router()->depth(), 2);
    ASSERT_TRUE(runUntil([&] { return addServerField() == QStringLiteral("vless://id@h:1"); }));
    EXPECT_EQ(view().snackBar()->lastText(), QStringLiteral("Config ready to add."));

    // This link leads home and drops the add-server page, hence a depth of 1 and not 3.
    links->deliver(QStringLiteral("skn://login"));
    processEvents();
    EXPECT_EQ(view().router()->location(), QStringLiteral("/"));
    EXPECT_EQ(view().router()->depth(), 1);
    links->deliver(QStringLiteral("skn://config"));
    processEvents();
    // Its message follows the one before once that has had its time.
    EXPECT_EQ(view().snackBar()->waitingTexts(),
              QStringList{QStringLiteral("Missing config url.")});
    // The clock has stood still so far, so the first message still holds the bar; moving on by its
    // full time lets the second one through.
    run.clock.advance(SnackBarHost::showTime);
    EXPECT_EQ(view().snackBar()->lastText(), QStringLiteral("Missing config url."));
    EXPECT_EQ(links->initialLinkReads, 1);
}

// Every path of the table opens its page; a location outside it shows "Error: " and the
// router's text.
template <class T>
bool isA(QWidget* page) {
    // An instance of this template is a plain function, so the table below can hold one for each
    // page class. The cast gives null for a page of another class.
    return qobject_cast<T*>(page) != nullptr;
}

TEST_F(SkarnelioAppTest, EveryRouteOpensItsPage) {
    // The web socket gets a local address, sharing a fake and the log file a path in the test's
    // folder, all before the start, so that the pages opened below find these in the container.
    run.container.overrideWithValue(
        webSocketProvider,
        std::make_shared<WebSocketClient>("ws://127.0.0.1:9/skarnelio", run.clock));
    run.container.overrideWithValue<ShareService>(shareServiceProvider,
                                                  std::make_shared<FakeShareService>());
    run.container.overrideWithValue(
        debugLogFileRepositoryProvider("core.log"),
        std::make_shared<DebugLogFileRepositoryNotifier>(
            run.clock, QDir::home().filePath(QStringLiteral("core.log"))));
    start();
    // Walks the router's own table, so a route added there is tested without a change here. If it
    // has no entry in the map below, it is expected to show a message page that begins with its
    // name.
    for (const auto& route : AppRouter::routes(run.container)) {
        // Opened without data first: a page that normally gets an argument must still open, and
        // the location must be right.
        view().router()->go(route.path);
        EXPECT_EQ(view().router()->location(), route.path);
        if (route.path == QStringLiteral("/ads-screen")) {
            EXPECT_TRUE(qobject_cast<AdsScreen*>(view().router()->currentPage()));
            continue;
        }
        // The screens that are built; the rest show a page that names them.
        const std::map<QString, std::pair<std::any, std::function<bool(QWidget*)>>> screens{
            {QString::fromLatin1(HomeScreen::location), {{}, isA<HomeScreen>}},
            {QString::fromLatin1(SettingsScreen::location), {{}, isA<SettingsScreen>}},
            {QString::fromLatin1(SiteCheckerScreen::location), {{}, isA<SiteCheckerScreen>}},
            {QString::fromLatin1(URLRuleScreen::location),
             {URLRuleParam{QStringLiteral("Rules"), RuleType::block}, isA<URLRuleScreen>}},
            {QString::fromLatin1(CountryRulesScreen::location), {{}, isA<CountryRulesScreen>}},
            {QString::fromLatin1(CountryRulesListScreen::location),
             {{}, isA<CountryRulesListScreen>}},
            {QString::fromLatin1(GeoRuleDetailScreen::location),
             {GeoRuleDetailArgs{GeoDatLite{.id = "1", .countryType = "IR"}, std::nullopt},
              isA<GeoRuleDetailScreen>}},
            {QStringLiteral("/add-server"), {{}, isA<AddServerScreen>}},
            {QString::fromLatin1(SubscriptionScreen::location), {{}, isA<SubscriptionScreen>}},
            {QString::fromLatin1(SubscriptionForm::location), {{}, isA<SubscriptionForm>}},
            {QString::fromLatin1(AppUpdateScreen::location), {{}, isA<AppUpdateScreen>}},
            {QString::fromLatin1(PrivacyScreen::location), {{}, isA<PrivacyScreen>}},
            {QString::fromLatin1(AboutScreen::location), {{}, isA<AboutScreen>}},
            {QString::fromLatin1(DebugOverlayPage::location), {{}, isA<DebugOverlayPage>}},
            {QString::fromLatin1(LogPage::location), {{}, isA<LogPage>}},
            {QString::fromLatin1(LogFilePage::location), {{}, isA<LogFilePage>}},
            {QString::fromLatin1(PersonalVPNsScreen::location), {{}, isA<PersonalVPNsScreen>}},
            {QString::fromLatin1(TelnetTesterPage::location), {{}, isA<TelnetTesterPage>}},
            {QString::fromLatin1(SKNVpnGeneratorPage::location), {{}, isA<SKNVpnGeneratorPage>}},
            {QString::fromLatin1(WebsocketPage::location), {{}, isA<WebsocketPage>}},
            {QString::fromLatin1(DatabaseViewerPage::location), {{}, isA<DatabaseViewerPage>}},
            {QString::fromLatin1(RemoteMessageScreen::location),
             {RemoteMessageScreen::Data{{"title", "News"}}, isA<RemoteMessageScreen>}},
        };
        // Opened a second time with the data its entry holds. For most that is an empty std::any;
        // the URL rule, geo rule and remote message screens get an argument of their own type,
        // such as a URLRuleParam for "Rules" with the block type.
        if (const auto screen = screens.find(route.path); screen != screens.end()) {
            view().router()->go(route.path, screen->second.first);
            EXPECT_TRUE(screen->second.second(view().router()->currentPage()))
                << route.path.toStdString();
            continue;
        }
        // pageText() is empty for any other kind of page, so a route that has its own screen but
        // no entry in the map fails here and the output names its path.
        EXPECT_TRUE(pageText().startsWith(route.name)) << route.path.toStdString();
    }
    view().router()->go(QStringLiteral("/nowhere"));
    EXPECT_EQ(pageText(), QStringLiteral("Error: no routes for location: /nowhere"));
}

// The update check runs once per run, also across changes of language, and a required update
// opens the update page.
TEST_F(SkarnelioAppTest, RequiredUpdateOpensTheUpdatePageOnce) {
    updater->available = true;
    start();
    processEvents();
    EXPECT_EQ(updater->checks, 1);
    EXPECT_EQ(view().router()->location(), QStringLiteral("/app-update"));
    // The language changes twice and ends where it began. A check tied to the building of the
    // texts would run again and raise the count above 1.
    locale->choose("de");
    locale->choose("en");
    processEvents();
    EXPECT_EQ(updater->checks, 1);
}

// Here the updater does call back, with force false, unlike an empty `available`, which makes no
// call at all.
TEST_F(SkarnelioAppTest, OptionalUpdateStaysHome) {
    updater->available = false;
    start();
    processEvents();
    EXPECT_EQ(view().router()->location(), QStringLiteral("/"));
}

// A change of language in the settings keeps the view and what it shows: the same page and the
// same open dialog, with the new texts, right to left for Persian.
TEST_F(SkarnelioAppTest, LanguageChangeKeepsTheScreens) {
    start();
    // Kept as a bare address: the test wants the very same page object after the change, not an
    // equal one built anew.
    QWidget* page = view().router()->currentPage();
    // A QCoro task starts running when it is called, so the dialog is already open on the next
    // line. The answer is held until the button is clicked at the end.
    auto answer = DeleteConfirmationDialog::openDialog(&view());
    auto* dialog = qobject_cast<ConfirmationDialog*>(app->findChild<ModalBarrier*>()->dialog());
    ASSERT_NE(dialog, nullptr);

    locale->choose("fa");
    // Checked with no turn of the event loop in between: the new language takes effect within
    // choose().
    EXPECT_EQ(InterfaceLanguage::code(), "fa");
    EXPECT_EQ(view().router()->currentPage(), page);
    EXPECT_EQ(app->findChild<ModalBarrier*>()->dialog(), dialog);
    EXPECT_EQ(dialog->yesButton()->text(), lookupAppLocalizations("fa")->yes());
    EXPECT_EQ(view().layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);

    // From Persian to German the direction has to turn back too, not just the texts.
    locale->choose("de");
    EXPECT_EQ(view().layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(dialog->yesButton()->text(), lookupAppLocalizations("de")->yes());
    // The dialog that lived through both changes must still answer its first caller, here with
    // true.
    dialog->yesButton()->click();
    EXPECT_EQ(runTask(std::move(answer)), true);
}

// Due, the tutorial starts 5 s after the view, once per run: changes of language during the wait
// and after it schedule no second start.
TEST(SkarnelioAppTutorial, StartsFiveSecondsAfterTheViewOncePerRun) {
    // Installed 2000 s ago, which is past the 1800 s that the table in WaitsUntilItIsDue still
    // counts as too early.
    AppRun due(2000);
    due.start();
    due.clock.advance(4900ms);
    processEvents();
    EXPECT_EQ(due.starts, 0);
    // Changed at 4.9 s of the 5 s. If this began the wait again, the start would move to 9.9 s and
    // the check after the next 100 ms would fail.
    due.locale->choose("de");
    due.clock.advance(100ms);
    // The tutorial is marked as started when the wait ends, but the first step comes with the next
    // turn of the event loop, so the count is still 0.
    EXPECT_TRUE(due.tutorial().isFirstTutorialStarted());
    EXPECT_EQ(due.starts, 0) << "starts after the next frame, not within the wait";
    processEvents();
    EXPECT_EQ(due.starts, 1);
    due.locale->choose("en");
    // Twice the wait, enough for a second start to show itself if the last change of language had
    // scheduled one.
    due.clock.advance(10s);
    processEvents();
    EXPECT_EQ(due.starts, 1);
}

// Not due: no installation date, an installation of 30 minutes or less, the tutorial shown, or
// already started in this run (by the drawer's replay).
// A build without the update check or the tutorial runs without them and reports nothing.
TEST(SkarnelioAppTutorial, ABuildWithoutTheUpdateCheckAndTutorialReportsNothing) {
    int reports = 0;
    // The handler counts every error that reaches the guarded zone. It refers to a local variable,
    // so the earlier handler has to be back before the test returns.
    const auto previous =
        GuardedZone::installHandler([&](std::exception_ptr, const std::string&) { ++reports; });
    // The last argument leaves out the overrides for the updater and the tutorial. The
    // installation is old enough, so the wait still ends and marks the tutorial as started.
    AppRun run(2000, false, false);
    run.start();
    processEvents();
    run.clock.advance(5s);
    processEvents();
    GuardedZone::installHandler(previous);
    EXPECT_TRUE(run.tutorial().isFirstTutorialStarted());
    EXPECT_EQ(reports, 0);
}

TEST(SkarnelioAppTutorial, WaitsUntilItIsDue) {
    // Each case has one reason against the start. The second is the limit itself: exactly 1800 s
    // is not enough. The last two are old enough at 2000 s and are held back by their flag alone.
    const struct {
        const char* what;
        std::optional<std::int64_t> installedAgo;
        bool shown;
        bool startedBefore;
    } cases[] = {
        {"no installation date", std::nullopt, false, false},
        {"installed 1800 s ago", 1800, false, false},
        {"tutorial shown", 2000, true, false},
        {"started in this run", 2000, false, true},
    };
    for (const auto& c : cases) {
        AppRun notDue(c.installedAgo, c.shown);
        if (c.startedBefore) {
            // Marked before the view exists, as a replay from the drawer would have done it.
            notDue.container.read(showCaseRepositoryProvider)->markFirstTutorialStarted();
        }
        notDue.start();
        notDue.locale->choose("de");
        notDue.clock.advance(10s);
        processEvents();
        EXPECT_EQ(notDue.starts, 0) << c.what;
        // The wait itself must not set the mark: it is true just where the test set it beforehand.
        EXPECT_EQ(notDue.tutorial().isFirstTutorialStarted(), c.startedBefore) << c.what;
    }
}

// The drawer's "Tutorial" entry starts the first tutorial over the window at once, even when
// both tutorials were shown, and the view then schedules no start of its own.
TEST(SkarnelioAppTutorial, TheDrawerEntryStartsItOverTheWindow) {
    AppRun run(2000, true);
    // Together with the flag from the constructor both tutorials count as shown, so the checks
    // below can tell that the replay clears both.
    run.container.read(sharedPreferencesRepositoryProvider)->setShowcaseTutorialShown(2);
    run.start();
    processEvents();
    auto* home = qobject_cast<HomeScreen*>(run.view().router()->currentPage());
    ASSERT_NE(home, nullptr);
    // Taken by its position; the check of the text on the next line tells when the order of the
    // drawer's entries has changed.
    QPushButton* entry = home->drawer()->entries()[7];
    ASSERT_EQ(entry->text(), QStringLiteral("Tutorial"));
    entry->click();
    processEvents();
    EXPECT_EQ(run.starts, 1);
    EXPECT_TRUE(run.tutorial().isFirstTutorialStarted());
    const auto preferences = run.container.read(sharedPreferencesRepositoryProvider);
    EXPECT_FALSE(preferences->isShowcaseTutorialShown(1));
    EXPECT_FALSE(preferences->isShowcaseTutorialShown(2));
    const auto* overlay = run.app->findChild<TutorialOverlay*>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->target(), home->barItem(1));
    // Runs past the 5 s after which the view would make its own start; the count must stay at 1.
    run.clock.advance(10s);
    processEvents();
    EXPECT_EQ(run.starts, 1);
}

// With both due, the update dialog (the check answers at once) shows first and the tutorial waits
// under it, unseen and unmarked; the click on the dialog's close button closes the dialog alone,
// and the tutorial's first step then shows over the window.
TEST(SkarnelioAppTutorial, TheUpdateDialogAndTheTutorialTakeTurns) {
    FakeHttpServer updates;
    // Build 101 is newer than the run's build 1 and is not required, so a dialog is expected and
    // not the update page. The "linux" entry matches the system key that start() sets.
    updates.setReply(QStringLiteral("/app-update.json"),
                     FakeHttpServer::Reply::json(
                         200, R"({"version":"2.0.0","buildVersion":101,"required":false,)"
                              R"("description":{"en":"Faster start"},"urls":[{"os":"linux",)"
                              R"("store":"https://store.example/l","direct":""}]})"));
    AppRun run(2000);
    run.checkUpdatesAt(updates.url(QStringLiteral("/app-update.json")));
    run.start();
    // Looks the dialog up anew at each call, because it is destroyed on closing and a kept pointer
    // would then dangle.
    const auto dialog = [&run] { return run.app->findChild<AppUpdateDialog*>(); };
    // The answer comes over a real local connection, so this waits for the event loop and leaves
    // the run's clock alone.
    ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }));
    const auto* overlay = run.app->findChild<TutorialOverlay*>();
    ASSERT_NE(overlay, nullptr);
    run.clock.advance(5s);
    processEvents();
    ASSERT_EQ(run.starts, 1);
    // Twice the time the overlay grants a target to appear. The wait under the dialog must not
    // count as a missing target, which is checked once the dialog is closed.
    run.clock.advance(TutorialOverlay::targetGrace * 2);
    processEvents();
    EXPECT_FALSE(overlay->isVisible()) << "under the dialog";
    EXPECT_TRUE(dialog()->isVisible());

    run.click(dialog()->closeButton());
    EXPECT_EQ(dialog(), nullptr);
    const auto preferences = run.container.read(sharedPreferencesRepositoryProvider);
    EXPECT_TRUE(preferences->getLastAppUpdateDialogDate()) << "the close button was pressed";
    ASSERT_TRUE(runUntil([&] { return overlay->isVisible(); }));
    EXPECT_EQ(run.tutorial().sequence().state(), ShowCaseStep::one);
    EXPECT_FALSE(run.tutorial().sequence().explainsMissingTarget());
    auto* home = qobject_cast<HomeScreen*>(run.view().router()->currentPage());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(overlay->target(), home->barItem(1));
    // Showing the first step does not mark the tutorial as shown.
    EXPECT_FALSE(preferences->isShowcaseTutorialShown(1));
    EXPECT_FALSE(preferences->isShowcaseTutorialShown(2));
}

// A language picked in the settings turns the window at once; leaving by the back arrow asks, in
// that language, whether to save it. Saved, it is the language of the next start; discarded, the
// window turns back and the next start keeps the stored language.
TEST(SkarnelioAppSettings, ALanguagePickedIsKeptForTheNextStartOnlyWhenSaved) {
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "discard");
        // Lives outside the inner block, so the path outlasts the first run, which is destroyed
        // before the next one opens the same file.
        QString preferences;
        {
            AppRun run;
            run.followSettingsLanguage();
            // A stored language to fall back on, so that the discarding round has something
            // definite to return to.
            run.container.read(sharedPreferencesProvider)->setString("current_language", "en");
            run.start();
            preferences = run.preferencesFile;
            // Pushed over home, so leaving the settings leads back to "/". The task is handed over
            // and not waited for, as the test has to work on the open page.
            spawnGuarded(run.view().router()->push(QString::fromLatin1(SettingsScreen::location)));
            processEvents();
            auto* settings = qobject_cast<SettingsScreen*>(run.view().router()->currentPage());
            ASSERT_NE(settings, nullptr);
            qobject_cast<QPushButton*>(settings->control("language"))->click();
            processEvents();
            auto* picker = run.app->findChild<LanguagePickerDialog*>();
            ASSERT_NE(picker, nullptr);
            // The row is looked up by its language code, so the order of the list does not matter;
            // -1 remains when Arabic is not offered and stops the test.
            int arabic = -1;
            for (int row = 0; row < picker->list()->count(); ++row) {
                arabic = picker->code(row) == QStringLiteral("ar") ? row : arabic;
            }
            ASSERT_GE(arabic, 0);
            picker->choose(arabic);
            processEvents();
            // In force before anything is saved; the question that follows decides whether it
            // stays.
            EXPECT_EQ(InterfaceLanguage::code(), "ar");
            EXPECT_EQ(run.view().layoutDirection(), Qt::RightToLeft);

            run.click(settings->appBar()->backButton());
            auto* question = run.app->findChild<UnsavedChangesDialog*>();
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(run.view().router()->currentPage(), settings) << "not left yet";
            const auto arabicTexts = lookupAppLocalizations("ar");
            EXPECT_EQ(question->saveButton()->text(), arabicTexts->save());
            EXPECT_EQ(question->discardButton()->text(), arabicTexts->discardChanges());
            run.click(save ? question->saveButton() : question->discardButton());
            EXPECT_EQ(run.view().router()->location(), QStringLiteral("/"));
            // Discarding must turn the running window back to English at once, not just at the
            // next start.
            EXPECT_EQ(InterfaceLanguage::code(), save ? "ar" : "en");
        }
        // The same installation started again: it gets the first run's file and no date, so no
        // tutorial is due.
        AppRun next(std::nullopt, false, true, preferences);
        next.followSettingsLanguage();
        next.start();
        processEvents();
        EXPECT_EQ(InterfaceLanguage::code(), save ? "ar" : "en");
        EXPECT_EQ(next.view().layoutDirection(), save ? Qt::RightToLeft : Qt::LeftToRight);
    }
    InterfaceLanguage::set("en");
}

namespace {

// The colour of the picture at a point of the window.
QColor colourAt(const QImage& picture, QPoint point) {
    // Turns a point of the window into a pixel of the picture: with a pixel ratio of 2 the point
    // (6, 6) is read at (12, 12).
    return picture.pixelColor((QPointF(point) * picture.devicePixelRatio()).toPoint());
}

}  // namespace

// The two first-run overlays in turn, in English and in Arabic (right to left): the update dialog
// over the undimmed home screen while the tutorial waits, then, once the dialog's close button was
// clicked, the tutorial's first step over the window.
TEST(AppScreenshots, TheUpdateDialogThenTheTutorial) {
    // One folder for each Qt platform, so that pictures drawn by different platforms do not
    // overwrite each other.
    const QString dir = testBuildPath(u"/test-output/first-run/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    installTheme();
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        FakeHttpServer updates;
        updates.setReply(QStringLiteral("/app-update.json"),
                         FakeHttpServer::Reply::json(
                             200, R"({"version":"2.0.0","buildVersion":101,"required":false,)"
                                  R"("description":{"en":"Faster start","ar":"بدء أسرع"},)"
                                  R"("urls":[{"os":"linux","store":"https://store.example/l",)"
                                  R"("direct":"https://dl.example/l"}]})"));
        AppRun run(2000);
        // Chosen before the start, so the window is built in this language from the beginning.
        run.locale->choose(language);
        run.checkUpdatesAt(updates.url(QStringLiteral("/app-update.json")));
        run.start();
        const auto dialog = [&run] { return run.app->findChild<AppUpdateDialog*>(); };
        ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }));
        run.clock.advance(5s);
        processEvents();
        run.clock.advance(TutorialOverlay::targetGrace * 2);
        ASSERT_TRUE(runUntil([&] { return run.starts == 1; }));
        auto* overlay = run.app->findChild<TutorialOverlay*>();
        processEvents();
        // Compared as std::string because `language` is a character pointer, and == on two
        // pointers would compare addresses.
        EXPECT_EQ(run.app->layoutDirection(),
                  std::string(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        const QImage first = windowPicture(run.app.get());
        EXPECT_TRUE(first.save(
            dir + QStringLiteral("/1_update_dialog_%1.png").arg(QLatin1String(language))));
        EXPECT_FALSE(overlay->isVisible());
        // The dialog's place in window coordinates; all of it has to fit into the 800 by 700
        // window.
        const QRect dialogBox(dialog()->mapTo(run.app.get(), QPoint()), dialog()->size());
        EXPECT_TRUE(run.app->rect().contains(dialogBox));

        run.click(dialog()->closeButton());
        ASSERT_TRUE(runUntil([&] { return overlay->isVisible(); }));
        // The barrier may outlast its dialog, and it would still lie over the window in the second
        // picture.
        ASSERT_TRUE(runUntil([&] { return !run.app->findChild<ModalBarrier*>(); }));
        // The tooltip in its place, after its entry.
        run.clock.advance(2500ms);
        // The clock moves no pixels by itself: the repaint is asked for and then carried out by
        // the event loop before the picture is taken.
        overlay->update();
        processEvents();
        const QImage second = windowPicture(run.app.get());
        EXPECT_TRUE(second.save(
            dir + QStringLiteral("/2_tutorial_after_dialog_%1.png").arg(QLatin1String(language))));
        // The step over the window: its control cut out undimmed, the rest dimmed, the tooltip
        // white, in the language.
        auto* home = qobject_cast<HomeScreen*>(run.view().router()->currentPage());
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(overlay->target(), home->barItem(1));
        // The home screen drawn on its own, without the overlay, as the measure for what is dimmed
        // and what is not.
        const QImage plain = home->grab().toImage();
        const QPoint corner(6, 6);
        // Compares brightness near the corner, far from the cut-out. The lower bound of 1 is for a
        // black corner: its value is 0, no dimming can go below that, and 0 < 1 still passes.
        EXPECT_LT(colourAt(second, home->mapTo(run.app.get(), corner)).value(),
                  std::max(1, colourAt(plain, corner).value()));
        // The cut-out is given in window coordinates, so the same spot has to be mapped into the
        // home screen for the plain picture. The colours must be equal, as nothing may be dimmed
        // here.
        const QPoint item = overlay->cutOut().center();
        EXPECT_EQ(colourAt(second, item), colourAt(plain, home->mapFrom(run.app.get(), item)));
        const QRect tip = overlay->tooltipBox();
        // Read 4 points inside the left edge at half height, where the tooltip's background is
        // expected.
        EXPECT_EQ(colourAt(second, QPoint(tip.left() + 4, tip.center().y())), QColor(Qt::white));
        EXPECT_EQ(overlay->tooltipTexts().first(),
                  lookupAppLocalizations(language)->tutorialFirstStepSentence1());
        EXPECT_EQ(run.tutorial().sequence().state(), ShowCaseStep::one);
    }
    // The last round ran in Arabic, which would otherwise stay in force for the tests that follow.
    InterfaceLanguage::set("en");
}
