/*
 * Builds the screen of the user's own servers and connects it to the notifier that pages them.
 * What the user does in the search field, the filter dialog or the scroll bar becomes a call on
 * the notifier, and each state it sends back goes through showState() to the list, the empty label
 * and the title. The route gathers the notifier, the database and the actions into the Context, so
 * the screen itself looks nothing up in the container. Searching and filtering thus never touch
 * the list directly.
 */
#include "feature/personal_servers/ui/personal_vpns_screen.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/async/spawn_guarded.h"
#include "base/provider/provider_container.h"
#include "base/provider/read_if_provided.h"
#include "base/state/qt_listen.h"
#include "core/app/config.h"
#include "core/navigation/navigation.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/database.h"
#include "core/repository/database_provider.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/repository/shared_preferences_repository.h"
#include "feature/home/servers/server_tests_running.h"
#include "feature/home/servers/servers_tab_sections.h"
#include "feature/home/servers/ui/server_list_model.h"
#include "feature/home/servers/ui/server_list_view.h"
#include "feature/home/servers/ui/server_row_actions.h"
#include "feature/personal_servers/personal_vpns_notifier.h"
#include "feature/speed_tester/speed_tester_notifier.h"
#include "feature/speed_tester/speed_tester_providers.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/view/interface_language.h"
#include "view/components/container_box.h"
#include "view/components/list_search_dialog.h"
#include "view/components/screen_app_bar.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

namespace {

constexpr int slideMilliseconds = 500;
// A further page is asked for once the end is this share of the window's height away.
constexpr double nearEndShare = 0.2;

}  // namespace

Route PersonalVPNsScreen::getRoute(ProviderContainer& container) {
    return Route{
        QString::fromLatin1(location), QStringLiteral("personal-vpns"),
        [&container](const std::any& extra) -> QWidget* {
            // The notifier's provider lives only while it is watched. The watch is shared into the
            // context as keepNotifier, so the notifier lasts as long as the screen that uses it.
            auto watch = std::make_shared<ProviderWatch<PersonalVPNsNotifier>>(
                container.watch(personalVPNsNotifier));
            const auto tester = readIfProvided(container, speedTesterNotifierProvider);
            const auto preferences = container.read(sharedPreferencesRepositoryProvider);
            const std::string clientId = container.read(configProvider)->clientId;
            const auto navigator = container.read(navigatorKeyProvider);
            // The pointer form of any_cast gives null instead of throwing when the extra holds
            // another type or nothing; the screen then gets an empty pick and a chosen server only
            // closes it.
            const Pick* pick = std::any_cast<Pick>(&extra);
            auto* screen = new PersonalVPNsScreen({
                .notifier = watch->shared(),
                .keepNotifier = watch,
                .database = container.read(databaseProvider),
                .tester = tester,
                .sortOwnServers =
                    [tester, clientId] {
                        // The speed tester is optional here: without one the button's action does
                        // nothing.
                        if (!tester) {
                            return;
                        }
                        spawnGuarded(tester->sortYourServersBySpeed(clientId, std::nullopt));
                    },
                .debugView = [preferences] { return preferences->isDebugViewMode(); },
                .close =
                    [navigator] {
                        // The navigator is looked up at the time of closing, and may be absent by
                        // then.
                        if (Navigation* navigation = navigator->current()) {
                            navigation->pop();
                        }
                    },
                .pick = pick ? *pick : Pick(),
            });
            // The dialogs open over the screen itself.
            screen->m_context.rowActions = ServerRowActions::fromContainer(container, screen);
            screen->m_list->followTests(container.read(serverTestsRunningProvider));
            return screen;
        }};
}

// The extra must be exactly a Pick, as the route's builder casts it back to that type. Without a
// current navigator nothing is opened.
void PersonalVPNsScreen::toNavigate(ProviderContainer& container, Pick pick) {
    if (Navigation* navigation = container.read(navigatorKeyProvider)->current()) {
        spawnGuarded(navigation->push(QString::fromLatin1(location), std::move(pick)));
    }
}

// The initializers follow the order of the members in the class: m_context comes first because the
// list takes its debugView from it, and m_searchBox comes before m_slide, which animates it.
PersonalVPNsScreen::PersonalVPNsScreen(Context context, QWidget* parent)
    : QWidget(parent),
      m_context(std::move(context)),
      m_appBar(new ScreenAppBar(QString())),
      m_speed(ScreenAppBar::actionButton(
          "speed", QIcon::fromTheme(QStringLiteral("network-wireless"),
                                    style()->standardIcon(QStyle::SP_MediaPlay)))),
      m_filter(ScreenAppBar::actionButton(
          "filter", QIcon::fromTheme(QStringLiteral("view-filter"),
                                     style()->standardIcon(QStyle::SP_FileDialogListView)))),
      m_searchToggle(ScreenAppBar::actionButton(
          "search", QIcon::fromTheme(QStringLiteral("edit-find"),
                                     style()->standardIcon(QStyle::SP_FileDialogContentsView)))),
      m_search(new QLineEdit),
      m_searchBox(new QWidget),
      m_slide(new QPropertyAnimation(m_searchBox, "maximumHeight", this)),
      m_list(new ServerListView(
          {.ownDelay = true, .menuButton = true, .debugView = m_context.debugView}, false)),
      m_noItem(new TextLabel(CustomTypography::h16r())) {
    setObjectName(QStringLiteral("personalVpnsScreen"));
    m_appBar->addAction(m_speed);
    m_appBar->addAction(m_filter);
    m_appBar->addAction(m_searchToggle);
    m_search->setObjectName(QStringLiteral("personalSearchField"));
    m_search->setClearButtonEnabled(true);
    // The box slides, not the field: the theme gives fields a minimum height, which would keep a
    // field of no height half open. Closed, the box is hidden.
    auto* searchLayout = new QVBoxLayout(m_searchBox);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->addWidget(m_search);
    // The box starts closed at height 0, which is also where the first slide starts from.
    m_searchBox->setMaximumHeight(0);
    m_searchBox->hide();
    m_slide->setDuration(slideMilliseconds);
    // Hiding waits for the end of the slide, so that closing is seen. The flag is read at that
    // moment, so the box ends up as the last toggle asked.
    connect(m_slide, &QPropertyAnimation::finished, this,
            [this] { m_searchBox->setVisible(m_searchShown); });
    m_noItem->setAlignment(Qt::AlignHCenter);

    auto* panel = new QWidget;
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->addWidget(m_list, 1);
    panelColumn->addWidget(m_noItem);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_appBar);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 0, 16, 16);
    body->addWidget(m_searchBox);
    body->addWidget(new ContainerBox(panel), 1);
    column->addLayout(body, 1);

    connect(m_appBar, &ScreenAppBar::backClicked, this, [this] {
        if (m_context.close) {
            m_context.close();
        }
    });
    connect(m_speed, &QToolButton::clicked, this, [this] {
        if (m_context.sortOwnServers) {
            m_context.sortOwnServers();
        }
    });
    connect(m_filter, &QToolButton::clicked, this, [this] { spawnGuarded(chooseSubscription()); });
    connect(m_searchToggle, &QToolButton::clicked, this, &PersonalVPNsScreen::toggleSearch);
    // Every change of the text starts a new query, including the clear button, which searches for
    // the empty term.
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_context.notifier->search(text.toStdString()); });
    connect(m_list, &ServerListView::serverClicked, this, &PersonalVPNsScreen::onPicked);
    connect(m_list, &ServerListView::menuRequested, this, &PersonalVPNsScreen::showRowMenu);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PersonalVPNsScreen::onScrolled);
    // Sorting is blocked while the tester reports it as running for the user's own servers; an
    // absent flag counts as not running. Without a tester the button stays enabled.
    if (m_context.tester) {
        listenWhileAlive(this, *m_context.tester, [this](const SpeedTesterState& s) {
            m_speed->setEnabled(!s.yourVPNClicked.value_or(false));
        });
        // Sets the button from the present state, as a test may already be running when the screen
        // opens.
        m_speed->setEnabled(!m_context.tester->state().yourVPNClicked.value_or(false));
    }
    listenWhileAlive(this, *m_context.notifier,
                     [this](const PersonalVPNsState& state) { showState(state); });
    // Sets the texts and, through showState(), draws the state the notifier holds now.
    retranslate();
}

// Replaces the whole content of the list with the state's rows. The model gets pointers into a
// vector together with the shared owner of that vector; the two belong together, since the
// pointers are valid only while that vector exists. The vector is const and filled before the
// pointers are taken, so no row moves later.
void PersonalVPNsScreen::showState(const PersonalVPNsState& state) {
    auto rows = std::make_shared<const std::vector<VpnWithStatus>>(state.vpns);
    std::vector<const VpnWithStatus*> pointers;
    pointers.reserve(rows->size());
    for (const VpnWithStatus& row : *rows) {
        pointers.push_back(&row);
    }
    // A new page keeps the place the user scrolled to.
    const int offset = m_list->verticalScrollBar()->value();
    m_list->serverModel()->setRows(rows, std::move(pointers));
    // The scroll bar limits the value to its new range, so a shorter list, such as a search
    // result, ends at its last position.
    m_list->verticalScrollBar()->setValue(offset);
    m_list->setVisible(!state.vpns.empty());
    m_noItem->setVisible(state.vpns.empty());
    const DisplayFormat& format = InterfaceLanguage::format();
    // The number counts the rows loaded so far, not all the user's servers: it can read 100 and
    // grow to 150 after the next page.
    m_appBar->setTitle(InterfaceLanguage::texts().yourVpns() + QStringLiteral(" (") +
                       format.isolated(format.number(static_cast<double>(state.vpns.size()))) +
                       QStringLiteral(")"));
}

// Compares what is left to scroll with a fifth of the window's height: in a window 800 high, a
// remainder of 160 or less asks for more. It runs on each move of the bar, so several requests may
// come near the end; fetchMore() decides whether a page is really due.
void PersonalVPNsScreen::onScrolled() {
    const QScrollBar* bar = m_list->verticalScrollBar();
    const int screenHeight = window() ? window()->height() : height();
    if (bar->maximum() - bar->value() <= nearEndShare * screenHeight) {
        m_context.notifier->fetchMore();
    }
}

void PersonalVPNsScreen::onPicked(const VpnWithStatus& server) {
    const Pick pick = m_context.pick;
    const auto close = m_context.close;
    // Closing may delete this screen: only copies are used after it.
    if (close) {
        close();
    }
    if (pick) {
        pick(server);
    }
}

// Can be pressed in the middle of a slide. The new slide starts from the height the box has then,
// so a box stopped at 20 while opening closes from 20 to 0 without a jump.
void PersonalVPNsScreen::toggleSearch() {
    m_searchShown = !m_searchShown;
    m_slide->stop();
    // The box must be visible before it slides: after closing it was hidden, and a hidden box
    // would show nothing of the opening.
    m_searchBox->show();
    m_slide->setStartValue(m_searchBox->maximumHeight());
    m_slide->setEndValue(m_searchShown ? m_search->sizeHint().height() : 0);
    m_slide->start();
    if (m_searchShown) {
        m_search->setFocus();
    }
}

void PersonalVPNsScreen::showRowMenu(const VpnWithStatus& server, const QPoint& globalPosition) {
    // Asked anew for each menu, so a changed preference counts from the next menu on.
    const bool debugView = m_context.debugView && m_context.debugView();
    ServerRowMenu::popup(server, true, debugView, m_context.rowActions, this, globalPosition);
}

// Runs as a coroutine that waits for the dialog's answer. The stream and the feed are shared with
// the load function, which the dialog calls for further pages and terms.
QCoro::Task<void> PersonalVPNsScreen::chooseSubscription() {
    QPointer<PersonalVPNsScreen> self = this;
    auto stream = std::make_shared<AsyncValueNotifier<ListSearchDialog::Rows>>();
    auto feed = std::make_shared<Subscription>();
    const std::shared_ptr<Database> database = m_context.database;
    // Each load stores its subscription over the previous one, so a single query feeds the dialog
    // at a time. A missing term searches for the empty text.
    const auto load = [stream, feed, database](int limit, std::optional<QString> term) {
        *feed = database->subscriptionDao()
                    .watchSearchSubscriptions(limit, term.value_or(QString()).toStdString())
                    .feed(*stream);
    };
    // The first page is requested before the dialog opens, so its rows are already on their way.
    load(ListSearchDialog::pageSize, std::nullopt);
    QCoro::Task<std::optional<std::string>> asked =
        ListSearchDialog::openDialog(this, load, *stream);
    const std::optional<std::string> answer = co_await asked;
    *feed = Subscription();
    // The screen may have been deleted while the dialog was open, so this is checked before any
    // member is used. A dialog left without an answer keeps the current filter.
    if (!self || !answer) {
        co_return;
    }
    // The answer is either this fixed word or the id of a subscription.
    if (*answer == "all") {
        m_context.notifier->clear();
    } else {
        m_context.notifier->filter(*answer);
    }
}

void PersonalVPNsScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

// Called at construction and on each change of language. The state is shown again because the
// title holds a translated word and a number in the language's format.
void PersonalVPNsScreen::retranslate() {
    const AppLocalizations& t = InterfaceLanguage::texts();
    m_search->setPlaceholderText(t.searchPersonalHint());
    m_noItem->setText(t.noItemFound());
    showState(m_context.notifier->state());
}
