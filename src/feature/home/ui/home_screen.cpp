/*
 * Builds the "/" route and the widget it shows. The route's builder turns what the provider
 * container holds into a Context of notifiers and callbacks, and the widget works from that
 * Context alone; a callback whose service is not provided stays empty. Tab changes run in a
 * circle: a click writes to the tab notifier, whose listener has the stack and the bar follow. The
 * panel, body, scrim and test strip are in no layout, so layOut() places them by hand and has to
 * run after a change of size, direction or strip content.
 */
#include "feature/home/ui/home_screen.h"

#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "base/async/clock.h"
#include "base/async/spawn_guarded.h"
#include "base/provider/provider_container.h"
#include "base/provider/read_if_provided.h"
#include "base/state/qt_listen.h"
#include "core/app/package_info.h"
#include "core/model/enum_names.h"
#include "core/navigation/messenger.h"
#include "core/navigation/navigation.h"
#include "core/navigation/navigation_keys.h"
#include "core/services/in_app_review.h"
#include "feature/app/ui/desktop_app_manager.h"
#include "feature/auth/auth_notifier.h"
#include "feature/connection/connection_providers.h"
#include "feature/connection/vpn_state.h"
#include "feature/home/home_shell_texts.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/home/proxy_connection_from_lan.h"
#include "feature/home/servers/ui/fast_servers_dialog.h"
#include "feature/home/servers/ui/servers_tab.h"
#include "feature/home/show_case_repository.h"
#include "feature/home/ui/main_tab.h"
#include "feature/profile/ui/profile_tab.h"
#include "feature/speed_tester/speed_tester_providers.h"
#include "feature/start_button/ui/start_button.h"
#include "feature/start_button/ui/start_button_providers.h"
#include "feature/start_button/ui/start_press.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"
#include "view/widgets/tinted_icon.h"

namespace {

// The panel is this wide in both layouts; in the wide one it is also where the body starts.
constexpr int drawerWidth = 250;
// The position in these three arrays is the tab's number: the bar casts it straight to HomeTab,
// and the stack and the tab builders use the same order.
const char* const barLabels[] = {"Home", "Chart", "Profile"};
// Stable names: the tutorial finds the controls it points at by them.
const char* const barNames[] = {"homeBarMain", "homeBarServers", "homeBarProfile"};
// The items' icons from the installed theme (apps, chart, person), each with a second choice.
const char* const barIcons[][2] = {
    {"view-app-grid-symbolic", "view-grid-symbolic"},
    {"x-office-presentation-symbolic", "x-office-spreadsheet-symbolic"},
    {"avatar-default-symbolic", "system-users-symbolic"}};
constexpr QSize barIconSize{24, 24};

// The second theme name serves as the fallback of the first, so it is used only when the installed
// theme lacks the first.
QIcon barIcon(int item) {
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(barIcons[item][0]),
                                          QIcon::fromTheme(QString::fromLatin1(barIcons[item][1])));
    return tintedIcon(themed, barIconSize, QColor::fromRgba(AppColors::mutedText),
                      QColor::fromRgba(AppColors::secondAccent));
}
constexpr auto testPause = std::chrono::seconds(1);

// The parameters are taken by value on purpose: the coroutine outlives the call that starts it,
// and its frame keeps the notifiers and the mode alive across the pause. References could dangle
// by the time it resumes.
QCoro::Task<void> runTestAfterPause(std::shared_ptr<SpeedTesterNotifier> tester,
                                    std::shared_ptr<HomeTabNotifier> tabs, std::string mode) {
    co_await Clock::system().sleepFor(testPause);
    // A name that matches no SpeedTestMode falls back to tcp, so an unknown mode still runs a
    // test.
    const auto chosen = enumFromName<SpeedTestMode>(mode).value_or(SpeedTestMode::tcp);
    // The tab changes before the run is awaited; after the co_await it would change only when the
    // test had ended.
    tabs->select(HomeTab::servers);
    auto running = tester->runSpeedTester(chosen);
    co_await std::move(running);
}

// The drawer's reset gives the desktop its own proxy settings back. A connection that runs ends
// first, as a stop ends it: the window would read Connected otherwise while the user's programs go
// around the server.
QCoro::Task<void> resetNetworkSettings(std::shared_ptr<VpnConnectorNotifier> connector,
                                       std::shared_ptr<DesktopAppManager> desktop) {
    // The state is read when the coroutine starts. With nothing running it goes straight to the
    // reset; otherwise the stop is awaited to its end first, so the two do not overlap.
    if (isRunning(connector->state().state)) {
        auto stopping = connector->stop();
        co_await std::move(stopping);
    }
    auto resetting = desktop->resetSystemSettings();
    co_await std::move(resetting);
}

// The developer view adds the tester's line under the status line.
TesterProgress testerProgress(const SpeedTesterState& state,
                              const SharedPreferencesRepository& preferences) {
    // An unset startClicked counts as false. Outside the debug view the log becomes nullopt, which
    // makes the main tab hide its log line; an empty string would leave an empty line visible
    // there.
    return TesterProgress{
        .started = state.started,
        .progress = state.progress,
        .startClicked = state.startClicked.value_or(false),
        .testLog = preferences.isDebugViewMode() ? state.testLog : std::nullopt,
    };
}

}  // namespace

// The builder keeps a reference to the container, so the container has to outlive the route. Each
// run of the builder makes a new screen; the route's argument is ignored.
Route HomeScreen::getRoute(ProviderContainer& container) {
    const QString path = QString::fromLatin1(location);
    return Route{
        path, path, [&container](const std::any&) -> QWidget* {
            const auto navigator = container.read(navigatorKeyProvider);
            const auto messenger = container.read(scaffoldMessengerKeyProvider);
            // The key is captured rather than the navigator, so the lookup happens at each call.
            // When there is no current navigator the call does nothing.
            const auto open = [navigator](const QString& where) {
                if (Navigation* n = navigator->current()) {
                    spawnGuarded(n->push(where));
                }
            };
            const auto tabs = container.read(homeTabProvider);
            Context context{
                .tabs = tabs,
                .current = container.read(currentVpnNotifier),
                .connector = container.read(vpnConnectorNotifier),
                .startButton = container.read(startButtonStateProvider),
                .auth = container.read(authNotifierProvider),
                .clock = &Clock::system(),
                .addServer = [open] { open(QStringLiteral("/add-server")); },
                .serversTab = [&container] { return ServersTab::create(container); },
            };
            context.drawer.open = open;
            // The text reaches the clipboard even when no messenger is there to confirm it.
            context.drawer.copy = [messenger](const QString& text) {
                QApplication::clipboard()->setText(text);
                if (Messenger* m = messenger->current()) {
                    m->showSnackBar(m->texts().copiedClipboard());
                }
            };
            // From here on, optional services fill in their callbacks only when they are provided.
            // An empty std::function is how the screen learns that a service is absent, which is
            // why its handlers test the callback before calling it.
            if (const auto review = readIfProvided(container, inAppReviewProvider)) {
                context.drawer.rateApp = [review] { review->rateApp(); };
                context.reviewPrompt = [review] { review->openRateAppDialogAutomatically(); };
            }
            if (const auto showCase = readIfProvided(container, showCaseRepositoryProvider)) {
                context.drawer.startTutorial = [showCase] { showCase->replay(); };
            }
            if (const auto package = readIfProvided(container, packageInfoProvider)) {
                context.version = QString::fromStdString(package->version);
            }
            const auto desktop = readIfProvided(container, desktopAppManagerProvider);
            if (const auto start = readIfProvided(container, startButtonNotifier)) {
                // The screen comes in as an argument because it does not exist yet while the
                // context is being filled. The servers tab is handed over as a callback, so the
                // press can switch to it without knowing this widget.
                context.pressStart = [start, tabs, messenger](QWidget* screen) {
                    spawnGuarded(StartPress::run(
                        start, screen, [tabs] { tabs->select(HomeTab::servers); }, messenger));
                };
                if (desktop) {
                    // This copies pressStart, so it has to stay below the assignment above. A copy
                    // taken earlier would be an empty function, and calling it from the tray would
                    // throw.
                    context.setUpTray = [desktop, press = context.pressStart,
                                         connector = context.connector](QWidget* screen) {
                        // The tray outlives a screen that a later route replaces.
                        const QPointer<QWidget> from(screen);
                        desktop->followConnection(connector);
                        // The pointer is read when the tray item is used: it gives the screen
                        // while that lives and null after its destruction, where a captured raw
                        // pointer would dangle.
                        spawnGuarded(desktop->initTrayManager(
                            lookupAppLocalizations(InterfaceLanguage::code()),
                            [press, from] { press(from.data()); }));
                    };
                }
            }
            if (desktop) {
                context.drawer.resetNetwork = [desktop,
                                               connector = container.read(vpnConnectorNotifier)] {
                    spawnGuarded(resetNetworkSettings(connector, desktop));
                };
            }
            const auto preferences = container.read(sharedPreferencesRepositoryProvider);
            const auto tester = readIfProvided(container, speedTesterNotifierProvider);
            // Without a tester, neither the stop callback nor the drawer's test action is set.
            if (tester) {
                context.stopTest = [tester] { tester->stopSpeedTester(); };
                context.drawer.runTest = [tester, tabs](const std::string& mode) {
                    // Asked at the tap: a run that starts during the pause is not doubled.
                    if (tester->state().started) {
                        return;
                    }
                    spawnGuarded(runTestAfterPause(tester, tabs, mode));
                };
            }
            // The context is moved away here, so its callbacks must all be set above this line.
            // What follows needs the finished screen: the dialog and the listeners that push
            // values into it.
            auto* screen = new HomeScreen(std::move(context));
            // A search's result opens over whichever tab shows; a pick in it is the servers
            // tab's, which is made then if it was never shown.
            FastServersDialog::create(
                container,
                [screen](const VpnWithStatus& row) {
                    // tab() makes the servers tab if needed, so the pick has a receiver even when
                    // the user never opened that tab. If the page is of another type, the cast
                    // gives null and the pick is dropped.
                    if (auto* tab = qobject_cast<ServersTab*>(screen->tab(HomeTab::servers))) {
                        tab->applyPick(row);
                    }
                },
                screen);
            // Firing immediately gives the new screen the present value instead of leaving the
            // line blank until the next change. A state without a value leaves the last line
            // standing.
            listenWhileAlive(
                screen, *container.read(proxyConnectionFromLanProvider),
                [screen](const AsyncValue<std::string>& line) {
                    if (const std::string* text = line.valueOrNull()) {
                        screen->setLanLine(QString::fromStdString(*text));
                    }
                },
                StateNotifier<AsyncValue<std::string>>::Fire::Immediately);
            if (tester) {
                listenWhileAlive(
                    screen, *tester,
                    [screen, preferences](const SpeedTesterState& state) {
                        // The debug preference is read again at each change of the tester's state,
                        // so this listener takes up a switched setting with the next progress
                        // report.
                        screen->showTester(testerProgress(state, *preferences));
                    },
                    StateNotifier<SpeedTesterState>::Fire::Immediately);
            }
            return screen;
        }};
}

// The context must come with its notifiers and its clock set, because they are dereferenced here
// without a check. m_context is declared first in the class, as the drawer and the main tab are
// built from it. Widgets created without a parent get one when a layout or the stack takes them
// in.
HomeScreen::HomeScreen(Context context, QWidget* parent)
    : QWidget(parent),
      m_context(std::move(context)),
      m_drawer(new HomeDrawer(m_context.drawer, m_context.version, m_context.lanLine, this)),
      m_body(new QWidget(this)),
      m_scrim(new QWidget(this)),
      m_tabs(new QStackedWidget),
      m_mainTab(new MainTab(m_context.current, m_context.connector, m_context.startButton,
                            *m_context.clock)),
      m_menu(new QPushButton),
      m_add(new QPushButton(QStringLiteral("+"))),
      m_bar(new QWidget),
      m_strip(new QWidget(this)),
      m_stripText(new TextLabel(CustomTypography::h14r())),
      m_stop(new QPushButton) {
    setObjectName(QStringLiteral("homeScreen"));
    // Only the main tab is made now: the others wait until they are first shown, so that the
    // home screen paints without their queries and pages.
    m_tabs->addWidget(m_mainTab);
    // Slot 0 stays empty because the main tab already exists; an empty slot means that the page is
    // made.
    m_tabBuilders[1] = m_context.serversTab;
    m_tabBuilders[2] = [auth = m_context.auth] { return new ProfileTab(auth); };
    // Empty pages hold places 1 and 2, so that a stack index equals the tab's number before the
    // real pages exist.
    for (int i = 1; i < 3; ++i) {
        m_tabs->addWidget(new QWidget);
    }

    m_menu->setText(QStringLiteral("☰"));
    for (QPushButton* button : {m_menu, m_add}) {
        button->setProperty("variant", QStringLiteral("text"));
        button->setFixedSize(40, 40);
        button->setCursor(Qt::PointingHandCursor);
    }
    auto* topBar = new QHBoxLayout;
    topBar->addWidget(m_menu);
    topBar->addStretch(1);
    topBar->addWidget(m_add);
    connect(m_menu, &QPushButton::clicked, this, &HomeScreen::openDrawer);
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_context.addServer) {
            m_context.addServer();
        }
    });

    m_bar->setObjectName(QStringLiteral("homeBottomBar"));
    m_bar->setAttribute(Qt::WA_StyledBackground);
    auto* barRow = new QHBoxLayout(m_bar);
    for (int i = 0; i < 3; ++i) {
        auto* item = new QPushButton(QString::fromLatin1(barLabels[i]));
        item->setObjectName(QString::fromLatin1(barNames[i]));
        item->setProperty("variant", QStringLiteral("text"));
        item->setCheckable(true);
        item->setIcon(barIcon(i));
        item->setIconSize(barIconSize);
        item->setCursor(Qt::PointingHandCursor);
        // The click does not touch the stack. It asks the notifier for the tab, and a change there
        // comes back through showTab(), the same way as a change made elsewhere.
        connect(item, &QPushButton::clicked, this,
                [this, i] { m_context.tabs->select(static_cast<HomeTab>(i)); });
        barRow->addWidget(item, 1);
        m_barItems[i] = item;
    }

    auto* bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addLayout(topBar);
    bodyColumn->addWidget(m_tabs, 1);
    auto* barMargins = new QHBoxLayout;
    barMargins->setContentsMargins(20, 0, 20, 30);
    barMargins->addWidget(m_bar);
    bodyColumn->addLayout(barMargins);

    m_strip->setObjectName(QStringLiteral("testStrip"));
    m_stripText->setObjectName(QStringLiteral("testStripProgress"));
    m_strip->setAttribute(Qt::WA_StyledBackground);
    m_stop->setProperty("variant", QStringLiteral("text"));
    m_stop->setObjectName(QStringLiteral("testStripStop"));
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_context.stopTest) {
            m_context.stopTest();
        }
    });
    auto* stripRow = new QHBoxLayout;
    stripRow->addWidget(m_stripText, 1);
    stripRow->addWidget(m_stop);
    auto* busy = new QProgressBar;
    // A range of 0 to 0 turns the bar into Qt's busy indicator, which moves without showing a
    // percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedHeight(4);
    busy->setObjectName(QStringLiteral("testStripBusy"));
    auto* stripColumn = new QVBoxLayout(m_strip);
    stripColumn->setContentsMargins(16, 8, 16, 8);
    stripColumn->addLayout(stripRow);
    stripColumn->addWidget(busy);
    // Hidden until showTester() reports a started run.
    m_strip->hide();

    m_scrim->setObjectName(QStringLiteral("homeScrim"));
    // The scrim is a plain widget without a click signal, so eventFilter() watches its presses to
    // close the drawer.
    m_scrim->installEventFilter(this);
    m_scrim->hide();
    connect(m_drawer, &HomeDrawer::closed, this, &HomeScreen::closeDrawer);
    connect(m_mainTab, &MainTab::serverCardClicked, this,
            [this] { m_context.tabs->select(HomeTab::servers); });
    connect(m_mainTab->startButton(), &StartButton::pressed, this, [this] {
        if (m_context.pressStart) {
            m_context.pressStart(this);
        }
    });
    if (m_context.setUpTray) {
        m_context.setUpTray(this);
    }
    listenWhileAlive(this, *m_context.tabs, [this](HomeTab) { showTab(); });
    retranslate();
    // Called by hand once, so that the tab already selected in the notifier shows without waiting
    // for a change.
    showTab();
    // The opposite of the start width, so that the first lay-out sets the panel up.
    m_wide = !HomeShellTexts::isWideLayout(width());
    layOut();
}

// Takes a new state of the tester. It is kept in m_tester as well, since retranslate() needs the
// last progress to write the strip again in another language.
void HomeScreen::showTester(const TesterProgress& progress) {
    m_tester = progress;
    m_mainTab->showTester(progress);
    m_strip->setVisible(progress.started);
    m_stripText->setText(HomeShellTexts::testStrip(InterfaceLanguage::texts(),
                                                   InterfaceLanguage::format(), progress.progress));
    m_stop->setVisible(HomeShellTexts::testStripCanStop(progress.progress));
    // The busy bar shows exactly when the stop button does. isVisibleTo() asks whether the button
    // would show if the strip did; isVisible() would be false whenever the strip or the window is
    // hidden.
    m_strip->findChild<QProgressBar*>()->setVisible(m_stop->isVisibleTo(m_strip));
    // The new text and the shown or hidden children can change the strip's size hint, from which
    // layOut() takes its height.
    layOut();
}

void HomeScreen::setLanLine(const QString& line) {
    m_drawer->setLanLine(line);
}

QString HomeScreen::testStripText() const {
    return m_stripText->text();
}

// The fixed panel of the wide layout does not count as open, so this is true only for the panel
// that lies over the body.
bool HomeScreen::isDrawerOpen() const {
    return !m_wide && m_drawer->isVisibleTo(this);
}

QWidget* HomeScreen::currentTab() const {
    return m_tabs->currentWidget();
}

QWidget* HomeScreen::tab(HomeTab which) {
    const int index = static_cast<int>(which);
    if (auto& build = m_tabBuilders[static_cast<std::size_t>(index)]) {
        // The slot is emptied before the builder runs, so a nested call for the same tab cannot
        // build a second page; it would get the placeholder.
        QWidget* made = std::exchange(build, nullptr)();
        QWidget* placeholder = m_tabs->widget(index);
        // Noted before the stack changes. Removing a placeholder that is current makes the stack
        // pick another page, so the index has to be set again below.
        const bool current = m_tabs->currentIndex() == index;
        // Inserting first and removing second keeps the other pages at their numbers: for index 1
        // the stack goes from main, placeholder, third to main, made, placeholder, third, and then
        // to main, made, third.
        m_tabs->insertWidget(index, made);
        m_tabs->removeWidget(placeholder);
        // removeWidget() takes the page out of the stack but does not delete it.
        delete placeholder;
        if (current) {
            m_tabs->setCurrentIndex(index);
        }
    }
    return m_tabs->widget(index);
}

void HomeScreen::showTab() {
    const int index = static_cast<int>(m_context.tabs->state());
    // Makes the page first, so that the stack switches to the real page and not to its
    // placeholder.
    tab(m_context.tabs->state());
    m_tabs->setCurrentIndex(index);
    for (int i = 0; i < 3; ++i) {
        m_barItems[i]->setChecked(i == index);
    }
}

void HomeScreen::openDrawer() {
    if (m_wide) {
        return;
    }
    // The order of raising matters: the scrim goes over the body, then the drawer over the scrim.
    // The other way round the scrim would cover the drawer and take its clicks.
    m_scrim->show();
    m_scrim->raise();
    m_drawer->show();
    m_drawer->raise();
}

void HomeScreen::closeDrawer() {
    // In the wide layout the panel is fixed, so a closed signal from the drawer must not hide it.
    if (m_wide) {
        return;
    }
    m_drawer->hide();
    m_scrim->hide();
}

// Places the hand-managed children. At 1000 by 700, which is wide, the drawer takes x 0 to 249 and
// the body starts at 250 with a width of 750. In a right-to-left language the rectangles are
// mirrored: the body starts at 0 and the drawer at 750.
void HomeScreen::layOut() {
    const bool wide = HomeShellTexts::isWideLayout(width());
    // Visibility changes only when the width crosses the limit, so an ordinary resize within the
    // narrow layout leaves an open drawer open.
    if (wide != m_wide) {
        m_wide = wide;
        m_drawer->setVisible(wide);
        m_scrim->hide();
        m_menu->setVisible(!wide);
    }
    const int start = m_wide ? drawerWidth : 0;
    const QRect area = rect();
    const auto mirrored = [&](QRect r) { return QStyle::visualRect(layoutDirection(), area, r); };
    m_drawer->setGeometry(mirrored(QRect(0, 0, drawerWidth, height())));
    m_body->setGeometry(mirrored(QRect(start, 0, width() - start, height())));
    m_scrim->setGeometry(area);
    // The strip lies over the lower edge of the body and takes no room from it, so its height
    // comes from its own content.
    const int stripHeight = m_strip->sizeHint().height();
    m_strip->setGeometry(
        mirrored(QRect(start, height() - stripHeight, width() - start, stripHeight)));
    // The strip has to be above the body, but raising it also puts it above an open drawer. The
    // scrim and the drawer are therefore raised again after it.
    m_strip->raise();
    if (isDrawerOpen()) {
        m_scrim->raise();
        m_drawer->raise();
    }
}

void HomeScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void HomeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once per showing, not on every redraw: the prompt opens a page of its own.
    if (!m_reviewAsked && m_context.reviewPrompt) {
        // Set before the call, so that a second show event arriving while the prompt opens does
        // not ask again.
        m_reviewAsked = true;
        m_context.reviewPrompt();
    }
}

void HomeScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hiding ends the showing, so the next show event may ask again.
    m_reviewAsked = false;
}

// A press on the scrim closes the drawer and is consumed here; everything else goes on to the base
// class.
bool HomeScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scrim && event->type() == QEvent::MouseButtonPress) {
        closeDrawer();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A new language needs new texts and a tray menu set up again. A new direction needs only
// layOut(), since the hand-placed rectangles are mirrored there and no layout does it for them.
void HomeScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        if (m_context.setUpTray) {
            m_context.setUpTray(this);
        }
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        layOut();
    }
    QWidget::changeEvent(event);
}

// Writes the screen's own translated texts. The strip is rebuilt from the last known progress, so
// it changes language without waiting for the tester's next report.
void HomeScreen::retranslate() {
    const AppLocalizations& t = InterfaceLanguage::texts();
    m_stop->setText(t.stop());
    m_stripText->setText(
        HomeShellTexts::testStrip(t, InterfaceLanguage::format(), m_tester.progress));
}
