/*
 * Shows the server lists of the home page and keeps them in step with the database, the speed
 * tester and the connection. Watched queries each replace one member of m_lists and call rebuild,
 * which computes new sections and sets the widgets from them. A picked server is loaded whole,
 * made current, reconnected to if a connection is up, and then the main tab is selected. Work that
 * waits, such as the internet check and the wait for a sync, looks whether the tab is still there
 * before it touches it.
 */
#include "feature/home/servers/ui/servers_tab.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "base/async/clock.h"
#include "base/async/spawn_guarded.h"
#include "base/provider/provider_container.h"
#include "base/provider/read_if_provided.h"
#include "base/state/qt_listen.h"
#include "core/app/config.h"
#include "core/app/vpn_connection_status_notifier.h"
#include "core/navigation/messenger.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database.h"
#include "core/repository/database_provider.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/syncing/remote_worker.h"
#include "core/syncing/sync_remote_worker_provider.h"
#include "core/utils/connectivity_provider.h"
#include "core/utils/utils.h"
#include "feature/connection/connection_providers.h"
#include "feature/connection/current_vpn_notifier.h"
#include "feature/connection/server_in_use.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/home/servers/last_server_search.h"
#include "feature/home/servers/server_tests_running.h"
#include "feature/home/servers/ui/server_list_model.h"
#include "feature/home/servers/ui/server_list_view.h"
#include "feature/home/servers/ui/server_row_actions.h"
#include "feature/home/show_case_repository.h"
#include "feature/personal_servers/ui/personal_vpns_screen.h"
#include "feature/speed_tester/speed_tester_notifier.h"
#include "feature/speed_tester/speed_tester_providers.h"
#include "feature/start_button/ui/start_button_providers.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/view/interface_language.h"
#include "view/components/container_box.h"
#include "view/components/raised_button.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/progress_indicator.h"
#include "view/widgets/relative_time_ticker.h"
#include "view/widgets/text_label.h"

namespace {

// The watch is taken by value, so it lives in the coroutine's frame and keeps the worker in use
// until the download has ended.
QCoro::Task<void> downloadWhileWatched(ProviderWatch<RemoteWorker> worker) {
    QCoro::Task<void> pass = worker->downloadServers();
    co_await pass;
}

QPushButton* textButton(QWidget* parent = nullptr) {
    // Made without a text: retranslate sets it in the language shown.
    auto* button = new QPushButton(parent);
    button->setProperty("variant", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A title at the start and controls at the end of one line.
QHBoxLayout* headerRow(QWidget* title) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 12, 4, 4);
    // The title takes all the spare width, which pushes the controls added later to the end of the
    // line.
    row->addWidget(title, 1);
    return row;
}

}  // namespace

ServersTab* ServersTab::create(ProviderContainer& container) {
    // The callbacks below keep service handles or the container's address, so the container has to
    // outlive the tab.
    const auto current = container.read(currentVpnNotifier);
    // A run without a proxy core has no tester: the tab then shows its lists only.
    const auto tester = readIfProvided(container, speedTesterNotifierProvider);
    const auto preferences = container.read(sharedPreferencesRepositoryProvider);
    const auto messenger = container.read(scaffoldMessengerKeyProvider);
    const std::string clientId = container.read(configProvider)->clientId;
    Clock* clock = &Clock::system();
    ProviderContainer* c = &container;
    auto* tab = new ServersTab({
        .database = container.read(databaseProvider),
        .clientId = clientId,
        .current = current,
        .connector = container.read(vpnConnectorNotifier),
        .tester = tester,
        .tabs = container.read(homeTabProvider),
        .clock = clock,
        .makeCurrent =
            [current, clock](const VpnWithStatus& row) {
                current->setVpn(row.vpn, row.status, DateTime::fromClock(clock->now()));
            },
        .reconnect =
            [c](const CurrentVpnState& chosen) {
                // Without a start button in the run, a pick changes the current server but
                // reconnects nothing.
                if (const auto start = readIfProvided(*c, startButtonNotifier)) {
                    spawnGuarded(start->changeVPNTrigger(chosen));
                }
            },
        .debugView = [preferences] { return preferences->isDebugViewMode(); },
        .lastSearch = [preferences] { return preferences->getLastDownloadSpeedTesterDate(); },
        .requestFastServers =
            [tester, c, preferences] {
                // Pressed by hand while the first tutorial runs, the button moves it on as the
                // step's own tap does.
                if (!preferences->isShowcaseTutorialShown(1)) {
                    if (const auto showCase = readIfProvided(*c, showCaseRepositoryProvider)) {
                        showCase->nextStep();
                    }
                }
                // Checked after the tutorial step, so the tutorial moves on even in a run that has
                // no tester.
                if (!tester) {
                    return;
                }
                // Read at each press, since the connection may have changed since the tab was
                // made.
                const bool connected = c->read(vpnConnectionStatusProvider)->state().isConnected;
                spawnGuarded(tester->findBestServers(true, connected));
            },
        .sortOwnServers =
            [tester, clientId] {
                if (!tester) {
                    return;
                }
                spawnGuarded(tester->sortYourServersBySpeed(clientId, std::nullopt));
            },
        .isInternetOn = [c] { return Utils::isInternetOn(*c->read(connectivityProvider)); },
        .downloadServers =
            [c] { spawnGuarded(downloadWhileWatched(c->watch(syncRemoteWorkerProvider))); },
        .showMessage =
            [messenger](const QString& text) {
                // The messenger is looked up for each message; with none at hand the text is
                // dropped.
                if (Messenger* m = messenger->current()) {
                    m->showSnackBar(text);
                }
            },
        .openPersonalList = [c](Pick pick) { PersonalVPNsScreen::toNavigate(*c, std::move(pick)); },
    });
    // Set after the constructor because the dialogs need the tab as their parent. showRowMenu
    // reads the actions only when a menu opens, so this is early enough.
    tab->m_context.rowActions = ServerRowActions::fromContainer(container, tab);
    tab->m_ownList->followTests(container.read(serverTestsRunningProvider));
    return tab;
}

// The widgets are made without a parent and are adopted by the layouts in the body. The order
// there matters: widgets and ticker first, then listeners and queries, because their callbacks end
// in rebuild, which uses nearly all of them.
ServersTab::ServersTab(Context context, QWidget* parent)
    : QWidget(parent),
      m_context(std::move(context)),
      m_sections(std::make_shared<const ServersTabSections>()),
      m_pages(new QStackedWidget),
      m_waitSpinner(new ProgressIndicator),
      m_noServer(new TextLabel(CustomTypography::h16r())),
      m_waitRefresh(new RaisedButton(QString())),
      m_scroll(new QScrollArea),
      m_topSection(new QWidget),
      m_topTitle(new TextLabel(CustomTypography::h20b())),
      m_request(textButton()),
      m_topList(new ServerListView({.debugView = m_context.debugView}, true)),
      m_lastChecked(new TextLabel(CustomTypography::h12r().withColor(AppColors::mutedText))),
      m_lastCheckedTicker(nullptr),
      m_ownSection(new QWidget),
      m_ownTitle(textButton()),
      m_sort(textButton()),
      m_ownList(new ServerListView(
          {.ownDelay = true, .menuButton = true, .debugView = m_context.debugView}, true)),
      m_showMore(textButton()),
      m_otherRefresh(new RaisedButton(QString())),
      m_otherSection(new QWidget),
      m_otherTitle(new TextLabel(CustomTypography::h20b())),
      m_search(new QLineEdit),
      m_otherList(new ServerListView({.debugView = m_context.debugView}, true)),
      m_noItem(new TextLabel(CustomTypography::h16r())) {
    // The ticker and the wait for a sync use the clock without a check, so the default is put in
    // before either starts. The ticker itself is made here and not in the list above for the same
    // reason.
    if (m_context.clock == nullptr) {
        m_context.clock = &Clock::system();
    }
    // The time of the last search goes on while the tab shows it.
    m_lastCheckedTicker = new RelativeTimeTicker(
        m_lastChecked, *m_context.clock,
        [this]() -> std::optional<Clock::TimePoint> {
            // m_sections starts as an empty object and not as null, so this may be asked before
            // the first rebuild. No time is given while the line is hidden.
            return m_sections->lastChecked ? LastServerSearch{lastSearch()}.countedFrom()
                                           : std::nullopt;
        },
        [this] { showLastChecked(); });
    setObjectName(QStringLiteral("serversTab"));
    m_request->setObjectName(QStringLiteral("requestFastVpnButton"));
    m_sort->setObjectName(QStringLiteral("sortYourVpnBySpeedButton"));
    m_search->setObjectName(QStringLiteral("searchVpnField"));
    m_topList->setObjectName(QStringLiteral("topServersList"));
    m_ownList->setObjectName(QStringLiteral("yourServersList"));
    m_otherList->setObjectName(QStringLiteral("otherServersList"));

    // The wait page: a spinner, then the note that there is nothing and a refresh button.
    auto* waitPage = new QWidget;
    auto* waitColumn = new QVBoxLayout(waitPage);
    waitColumn->addStretch(1);
    waitColumn->addWidget(m_waitSpinner, 0, Qt::AlignHCenter);
    m_noServer->setAlignment(Qt::AlignHCenter);
    m_noServer->setWordWrap(true);
    waitColumn->addWidget(m_noServer);
    waitColumn->addWidget(m_waitRefresh);
    waitColumn->addStretch(1);

    auto* topHeader = headerRow(m_topTitle);
    topHeader->addWidget(m_request);
    auto* topColumn = new QVBoxLayout(m_topSection);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->addLayout(topHeader);
    topColumn->addWidget(new ContainerBox(m_topList));

    auto* ownHeader = headerRow(m_ownTitle);
    m_ownTitle->setObjectName(QStringLiteral("ownServersTitle"));
    ownHeader->addWidget(m_sort);
    auto* ownColumn = new QVBoxLayout(m_ownSection);
    ownColumn->setContentsMargins(0, 0, 0, 0);
    ownColumn->addLayout(ownHeader);
    // The list and the button for more servers share one box; the button is hidden when the
    // sections do not ask for it.
    auto* ownPanel = new QWidget;
    auto* ownPanelColumn = new QVBoxLayout(ownPanel);
    ownPanelColumn->setContentsMargins(0, 0, 0, 0);
    ownPanelColumn->addWidget(m_ownList);
    ownPanelColumn->addWidget(m_showMore);
    ownColumn->addWidget(new ContainerBox(ownPanel));

    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(260);
    auto* otherHeader = headerRow(m_otherTitle);
    otherHeader->addWidget(m_search);
    auto* otherColumn = new QVBoxLayout(m_otherSection);
    otherColumn->setContentsMargins(0, 0, 0, 0);
    otherColumn->addLayout(otherHeader);
    // The list and the note for an empty result share one box, and rebuild shows one or the other.
    auto* otherPanel = new QWidget;
    auto* otherPanelColumn = new QVBoxLayout(otherPanel);
    otherPanelColumn->setContentsMargins(0, 0, 0, 0);
    otherPanelColumn->addWidget(m_otherList);
    m_noItem->setAlignment(Qt::AlignHCenter);
    otherPanelColumn->addWidget(m_noItem);
    otherColumn->addWidget(new ContainerBox(otherPanel));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 16);
    column->addWidget(m_topSection);
    column->addWidget(m_lastChecked);
    column->addWidget(m_ownSection);
    column->addWidget(m_otherRefresh);
    column->addWidget(m_otherSection);
    column->addStretch(1);
    m_scroll->setWidget(content);
    // The content follows the width of the view, so there is nothing to scroll sideways and the
    // bar can stay off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The order fixes the indexes: 0 is the wait page and 1 the lists. rebuild, waitPage and
    // contentPage count on it.
    m_pages->addWidget(waitPage);
    m_pages->addWidget(m_scroll);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    // Rows of these two lists open the menu with `own` false, those of the own list with true;
    // that flag decides which entries are offered.
    for (ServerListView* list : {m_topList, m_otherList}) {
        connect(list, &ServerListView::serverClicked, this, &ServersTab::selectVpn);
        connect(
            list, &ServerListView::menuRequested, this,
            [this](const VpnWithStatus& row, const QPoint& at) { showRowMenu(row, false, at); });
    }
    connect(m_ownList, &ServerListView::serverClicked, this, &ServersTab::selectVpn);
    connect(m_ownList, &ServerListView::menuRequested, this,
            [this](const VpnWithStatus& row, const QPoint& at) { showRowMenu(row, true, at); });
    // Typing filters the rows already held in m_lists; no query is run for it.
    connect(m_search, &QLineEdit::textChanged, this, &ServersTab::rebuild);
    const auto openPersonal = [this] {
        if (m_context.openPersonalList) {
            // A server picked in the personal list takes the same path as a click on a row here.
            m_context.openPersonalList([this](const VpnWithStatus& row) { selectVpn(row); });
        }
    };
    connect(m_ownTitle, &QPushButton::clicked, this, openPersonal);
    connect(m_showMore, &QPushButton::clicked, this, openPersonal);
    connect(m_request, &QPushButton::clicked, this, [this] {
        if (m_context.requestFastServers) {
            m_context.requestFastServers();
        }
    });
    connect(m_sort, &QPushButton::clicked, this, [this] {
        if (m_context.sortOwnServers) {
            m_context.sortOwnServers();
        }
    });
    for (RaisedButton* button : {m_waitRefresh, m_otherRefresh}) {
        connect(button, &QPushButton::clicked, this, [this] { spawnGuarded(refresh()); });
    }
    if (m_context.tester) {
        listenWhileAlive(this, *m_context.tester,
                         [this](const SpeedTesterState& s) { onTesterChanged(s); });
        // Applied once by hand, so a test that is already running when the tab is made shows on
        // its button.
        onTesterChanged(m_context.tester->state());
    }

    auto& servers = m_context.database->vpnDao();
    // Makes a listener that stores its rows in the given member of m_lists. The rows go into a new
    // vector each time and the old one is not changed, so whoever still holds the old one keeps
    // valid rows.
    const auto keep = [this](ServerRows ServersTabSections::Lists::*list) {
        return [this, list](const std::vector<VpnWithStatus>& rows) {
            m_lists.*list = std::make_shared<const std::vector<VpnWithStatus>>(rows);
            rebuild();
        };
    };
    // The long list without the specifications; a pick or a row's menu reads the server whole.
    m_allQuery =
        servers.watchActiveVpnsWithStatus(m_context.clientId, ServersTabSections::allLimit, false)
            .listen(keep(&ServersTabSections::Lists::all));
    // The subscriptions are kept in members, so they last as long as the tab does.
    m_fastQuery = servers.watchActiveVpnsWithYourDownloadSpeed(ServersTabSections::fastLimit)
                      .listen(keep(&ServersTabSections::Lists::fast));
    m_ownQuery =
        servers.watchYourVpnsWithStatus(m_context.clientId, {.limit = ServersTabSections::ownLimit})
            .listen(keep(&ServersTabSections::Lists::own));
    // The server in use depends on both the chosen server and the connection, so a change of
    // either leads to the same handler.
    if (m_context.current) {
        listenWhileAlive(this, *m_context.current,
                         [this](const CurrentVpnState&) { onServerInUseChanged(); });
    }
    if (m_context.connector) {
        listenWhileAlive(this, *m_context.connector,
                         [this](const VpnConnectorState&) { onServerInUseChanged(); });
    }
    // Sets the first state in this order: the mark of the server in use, then the texts, then the
    // wait for servers. With no server in use the first call returns early, and the rebuild comes
    // from retranslate.
    onServerInUseChanged();
    retranslate();
    waitingForSyncing();
}

QWidget* ServersTab::waitPage() const {
    return m_pages->widget(0);
}

QWidget* ServersTab::contentPage() const {
    return m_pages->widget(1);
}

std::optional<std::int64_t> ServersTab::lastSearch() const {
    // Without the callback the answer is the same as when no search time is stored.
    return m_context.lastSearch ? m_context.lastSearch() : std::nullopt;
}

void ServersTab::showLastChecked() {
    if (!m_sections->lastChecked) {
        return;
    }
    // When there is no age to tell, the label keeps its earlier text.
    if (const auto ago = LastServerSearch{lastSearch()}.ago(m_context.clock->now(),
                                                            InterfaceLanguage::format())) {
        m_lastChecked->setText(InterfaceLanguage::texts().lastChecked(*ago));
    }
}

// Computes the whole page anew from m_lists, the search text and the time of the last search. It
// keeps no track of what changed, so any change of these inputs can simply call it.
void ServersTab::rebuild() {
    // Remembered so that onTesterChanged can tell whether a search has stored a new time since
    // this build.
    m_searchBuilt = lastSearch();
    const DisplayFormat& format = InterfaceLanguage::format();
    auto sections = std::make_shared<const ServersTabSections>(
        ServersTabSections::build(m_lists, m_search->text(), m_searchBuilt.has_value(), format));
    // Replaced before the calls below, as showLastChecked and the ticker read m_sections. The
    // models get the same shared object along with their rows, which keeps those rows alive while
    // they are shown.
    m_sections = sections;
    const AppLocalizations& t = InterfaceLanguage::texts();

    m_pages->setCurrentIndex(sections->waiting ? 0 : 1);
    // On the wait page the spinner shows until the wait has run out; then the note and the refresh
    // button take its place.
    m_waitSpinner->setVisible(!m_syncWaitElapsed);
    m_noServer->setVisible(m_syncWaitElapsed);
    m_waitRefresh->setVisible(m_syncWaitElapsed);

    m_topSection->setVisible(!sections->top.empty());
    m_topList->serverModel()->setRows(sections, sections->top);
    m_lastChecked->setVisible(sections->lastChecked);
    showLastChecked();
    m_lastCheckedTicker->follow();
    m_ownSection->setVisible(!sections->own.empty());
    m_ownList->serverModel()->setRows(sections, sections->own);
    m_showMore->setVisible(sections->showMore);
    m_otherRefresh->setVisible(sections->otherRefreshOnly);
    m_otherSection->setVisible(!sections->otherRefreshOnly);
    m_otherTitle->setText(sections->otherTitle(t, format));
    m_otherList->serverModel()->setRows(sections, sections->other);
    m_otherList->setVisible(!sections->other.empty());
    m_noItem->setVisible(sections->other.empty());
    if (m_revealPending) {
        // The server in use may arrive with a later query, so each rebuild tries again while the
        // wish is open. The timer lets the current event finish first.
        QTimer::singleShot(0, this, &ServersTab::revealServerInUse);
    }
}

void ServersTab::selectVpn(const VpnWithStatus& server) {
    // Only the focus goes; the search text and the filtered list stay.
    m_search->clearFocus();
    applyPick(server);
}

// An empty config marks a row that was read without its specification. Then the server is read
// again by its id, while the status of the row is kept. The row comes back unchanged when it
// already has a config, has no id, or is not found in the database.
VpnWithStatus ServersTab::withSpecification(const VpnWithStatus& row) const {
    if (!row.vpn.config.empty() || !row.vpn.id || !m_context.database) {
        return row;
    }
    VpnWithStatus whole = row;
    // Reads the query once, without subscribing to it.
    if (auto stored = m_context.database->vpnDao().watchVpn(*row.vpn.id).fetch()) {
        whole.vpn = std::move(*stored);
    }
    return whole;
}

// The order matters: the server is made current first, because reconnect is given the state of the
// current server and has to find the new one there.
void ServersTab::applyPick(const VpnWithStatus& picked) {
    const VpnWithStatus server = withSpecification(picked);
    if (m_context.makeCurrent) {
        m_context.makeCurrent(server);
    }
    // Without a connector the connection counts as stopped, so nothing is reconnected.
    const VpnState connection =
        m_context.connector ? m_context.connector->state().state : VpnState::stopped;
    // Only a connection that is up or was lost is moved to the new server. In any other state the
    // pick just changes the current server.
    if ((connection == VpnState::started || connection == VpnState::lost) && m_context.reconnect &&
        m_context.current) {
        m_context.reconnect(m_context.current->state());
    }
    if (m_context.tabs) {
        m_context.tabs->select(HomeTab::main);
    }
}

void ServersTab::showRowMenu(const VpnWithStatus& row, bool own, const QPoint& globalPosition) {
    // Asked at each opening, so a switch of the debug view counts from the next menu on.
    const bool debugView = m_context.debugView && m_context.debugView();
    // The menu gets the whole server, since its link, QR code and form are made from the
    // specification that the long list leaves out.
    ServerRowMenu::popup(withSpecification(row), own, debugView, m_context.rowActions, this,
                         globalPosition);
}

// Shows the spinner again and starts a new wait. Waits are numbered and only the latest counts:
// after a second call m_waits is 2, so the first sleeper wakes with number 1, sees the difference
// and leaves the page alone.
void ServersTab::waitingForSyncing() {
    m_syncWaitElapsed = false;
    rebuild();
    const int wait = ++m_waits;
    QPointer<ServersTab> self = this;
    // The coroutine outlives this lambda object, so what it needs comes in as parameters, which
    // are copied into its frame. Captures would be gone after the first suspension.
    const auto elapse = [](QPointer<ServersTab> tab, Clock* clock,
                           int number) -> QCoro::Task<void> {
        QCoro::Task<bool> slept = clock->sleepFor(syncWait, QPointer<QObject>(tab.data()));
        const bool alive = co_await slept;
        // Leaves when the sleep was cut short, when the tab is gone or when a newer wait has
        // begun.
        if (!alive || !tab || tab->m_waits != number) {
            co_return;
        }
        tab->m_syncWaitElapsed = true;
        tab->rebuild();
    };
    spawnGuarded(elapse(self, m_context.clock, wait));
}

QCoro::Task<void> ServersTab::refresh() {
    // The tab may be destroyed during the internet check, so no member is used after the wait
    // before this pointer has been tested.
    QPointer<ServersTab> self = this;
    QCoro::Task<bool> check = m_context.isInternetOn();
    const bool online = co_await check;
    if (!self) {
        co_return;
    }
    if (!online) {
        if (m_context.showMessage) {
            m_context.showMessage(InterfaceLanguage::texts().internetIsNotConnected());
        }
        co_return;
    }
    // Comes before the download so that the wait starts afresh with it. The two are not tied
    // together: the download runs on its own, its servers arrive through the watched queries, and
    // if none have come when the wait runs out, the note and the refresh button show again.
    waitingForSyncing();
    if (m_context.downloadServers) {
        m_context.downloadServers();
    }
}

void ServersTab::onTesterChanged(const SpeedTesterState& state) {
    // While its run goes on a button is off, with a spinner over its label.
    const auto busy = [](QPushButton* button, bool running) {
        button->setEnabled(!running);
        // The spinner is made at the first run and found again as a child of the button later, so
        // a button never gets two.
        auto* spinner = button->findChild<ProgressIndicator*>();
        if (running && !spinner) {
            spinner = new ProgressIndicator(18, button);
        }
        if (spinner) {
            // Centred anew at each change of state, as the button may have been resized: a button
            // of 120 by 32 puts the spinner at 51, 7.
            spinner->move((button->width() - 18) / 2, (button->height() - 18) / 2);
            spinner->setVisible(running);
        }
    };
    busy(m_request, state.fastVPNClicked.value_or(false));
    busy(m_sort, state.yourVPNClicked.value_or(false));
    // A search stores its time as it ends, after the lists it changed were shown.
    if (lastSearch() != m_searchBuilt) {
        // Limited to a change of the stored time; other reports of the tester touch only the two
        // buttons.
        rebuild();
    }
}

void ServersTab::onServerInUseChanged() {
    std::optional<std::string> id;
    if (m_context.current) {
        // Takes the place of the connection's state when there is no connector. It is a named
        // local because the returned pointer may lead into the states passed in.
        const VpnConnectorState none;
        const Vpn* vpn = serverInUse(m_context.current->state(),
                                     m_context.connector ? m_context.connector->state() : none);
        id = vpn ? vpn->id : std::nullopt;
    }
    // Many changes of the two sources leave the server the same. Returning here keeps them from
    // starting the query again and rebuilding the page.
    if (id == m_inUse) {
        return;
    }
    m_inUse = std::move(id);
    for (ServerListView* list : {m_topList, m_ownList, m_otherList}) {
        list->markServerInUse(m_inUse);
    }
    // The old rows and the old subscription go before the new query starts, so the previous server
    // cannot show up as the one in use.
    m_lists.ownInUse.reset();
    m_ownInUseQuery = Subscription();
    if (m_inUse) {
        // The list of own servers stops at its limit, so the server in use could be missing from
        // it. This query asks for that one id among the own servers, whatever its place.
        m_ownInUseQuery = m_context.database->vpnDao()
                              .watchYourVpnsWithStatus(m_context.clientId, {.id = m_inUse})
                              .listen([this](const std::vector<VpnWithStatus>& rows) {
                                  m_lists.ownInUse =
                                      std::make_shared<const std::vector<VpnWithStatus>>(rows);
                                  rebuild();
                              });
    }
    // Needed also when no server is in use, since then no query follows to take the old row off
    // the page.
    rebuild();
}

void ServersTab::revealServerInUse() {
    // Several timers may be queued by showEvent and rebuild. The first that finds the row clears
    // the flag, and the rest end here.
    if (!m_revealPending) {
        return;
    }
    // The lists in the order they stand in the page; the first that has the row shows it.
    for (ServerListView* list : {m_topList, m_ownList, m_otherList}) {
        const auto row = list->rowInUse();
        // A list in a hidden section is passed over. If no list has the row yet, the flag stays
        // set and the next rebuild tries again.
        if (!row || !list->isVisibleTo(m_scroll->widget())) {
            continue;
        }
        // Cleared once the row is found, so the page scrolls once per showing and later rebuilds
        // do not pull it away from where the user has scrolled.
        m_revealPending = false;
        // The rows may have just been set: the page takes its new size first, from the lists up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect area = list->visualRect(list->model()->index(*row, 0));
        // The rectangle is in the list's own coordinates, while the scroll area needs a point in
        // its content.
        const QPoint centre = list->viewport()->mapTo(m_scroll->widget(), area.center());
        // The margin is a full row above and below the centre: a row 60 high centred at 500 brings
        // 440 to 560 into view, half a row to spare on each side.
        m_scroll->ensureVisible(centre.x(), centre.y(), 0, area.height());
        return;
    }
}

void ServersTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_revealPending = true;
    // Put off to the next turn of the event loop, when the showing is finished and the lists have
    // their places.
    QTimer::singleShot(0, this, &ServersTab::revealServerInUse);
}

void ServersTab::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A timer still queued from the showing then finds nothing to do; the next showing sets the
    // wish again.
    m_revealPending = false;
}

void ServersTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

// Sets the texts that depend on the language alone. It runs once from the constructor and again at
// each change of language.
void ServersTab::retranslate() {
    const AppLocalizations& t = InterfaceLanguage::texts();
    m_noServer->setText(t.noServer());
    m_waitRefresh->setText(t.refresh());
    m_otherRefresh->setText(t.refresh());
    m_topTitle->setText(t.topServers());
    m_request->setText(t.requestFastVpn());
    m_ownTitle->setText(t.yourServers());
    m_sort->setText(t.sortYourVpnBySpeed());
    m_showMore->setText(t.showMoreVPNs());
    m_search->setPlaceholderText(t.searchVPNHint());
    m_noItem->setText(t.noItemFound());
    // The title of the other servers and the time of the last search also carry values, so rebuild
    // writes those. It also makes the sections again in the format of the new language.
    rebuild();
}
