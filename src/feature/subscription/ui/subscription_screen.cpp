/*
 * Lists subscriptions as rows that a search term filters, and carries out what the rows' signals
 * ask for. A change in the list or in the search state calls rebuild, which discards the rows,
 * makes new ones and renews the title with its count, while the notifier's state switches between
 * the refresh button and its spinner. Row signals end in handlers that use the notifier, the
 * database, the clipboard, the share service or the navigator. Refreshing all and deleting run as
 * coroutines that own what they need across their suspension.
 */
#include "feature/subscription/ui/subscription_screen.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/async/spawn_guarded.h"
#include "base/provider/read_if_provided.h"
#include "base/state/qt_listen.h"
#include "base/text/utf16.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/database.h"
#include "core/repository/database_provider.h"
#include "core/services/share_service.h"
#include "core/utils/utils.h"
#include "feature/add_server/import_failure_message.h"
#include "feature/add_server/ui/import_success_message.h"
#include "feature/subscription/subscription_list_provider.h"
#include "feature/subscription/subscription_notifier.h"
#include "feature/subscription/subscription_search.h"
#include "feature/subscription/ui/subscription_form.h"
#include "feature/subscription/ui/subscription_qr_dialog.h"
#include "feature/subscription/ui/subscription_row.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/view/interface_language.h"
#include "view/components/delete_confirmation_dialog.h"
#include "view/components/screen_app_bar.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/progress_indicator.h"
#include "view/widgets/text_label.h"

namespace {

// Plain substring match on address or remark, case-sensitive: the term "home" does not find
// "Home". An empty term is found at position 0 of every address, so without a search nothing is
// filtered out.
bool passes(const Model::Subscription& subscription, const std::string& term) {
    return subscription.url.find(term) != std::string::npos ||
           (subscription.remark && subscription.remark->find(term) != std::string::npos);
}

}  // namespace

Route SubscriptionScreen::getRoute(ProviderContainer& container) {
    // The builder keeps a reference to the container, which therefore has to outlive the route.
    return Route{
        QString::fromLatin1(location), QStringLiteral("subscription"),
        [&container](const std::any&) -> QWidget* { return new SubscriptionScreen(container); }};
}

SubscriptionScreen::SubscriptionScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_notifier(container.read(subscriptionNotifier)),
      m_subscriptions(container.watch(subscriptionProvider)),
      m_searchState(container.read(subscriptionSearchProvider)),
      m_appBar(new ScreenAppBar(QString())),
      m_searchButton(ScreenAppBar::actionButton(
          "search", QIcon::fromTheme(QStringLiteral("edit-find"),
                                     style()->standardIcon(QStyle::SP_FileDialogContentsView)))),
      m_refreshAll(ScreenAppBar::actionButton(
          "refreshAll", QIcon::fromTheme(QStringLiteral("view-refresh"),
                                         style()->standardIcon(QStyle::SP_BrowserReload)))),
      m_refreshSlot(new QStackedWidget),
      m_search(new QLineEdit),
      m_list(new QWidget),
      m_rows(new QVBoxLayout(m_list)),
      m_empty(new TextLabel(CustomTypography::body50r())) {
    setObjectName(QStringLiteral("subscriptionScreen"));
    // The order of these two calls fixes the indexes used below: 0 is the button, 1 the spinner.
    // The fixed size keeps the bar from shifting when they swap.
    m_refreshSlot->addWidget(m_refreshAll);
    m_refreshSlot->addWidget(new ProgressIndicator(24));
    m_refreshSlot->setFixedSize(36, 36);
    m_appBar->addAction(m_refreshSlot);
    m_appBar->addAction(m_searchButton);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setClearButtonEnabled(true);
    // The search state brings its term along, so the field starts with it. This comes before
    // textChanged is connected, so filling the field does not write the term back.
    m_search->setText(toQString(m_searchState->state().term));
    m_empty->setObjectName(QStringLiteral("noItemFound"));
    m_empty->setAlignment(Qt::AlignHCenter);
    m_rows->setContentsMargins(16, 8, 16, 8);
    m_rows->setSpacing(8);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_list);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_appBar);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    column->addWidget(m_empty);
    column->addWidget(scroll, 1);

    connect(m_appBar, &ScreenAppBar::backClicked, this, [this] {
        if (Navigation* navigation = m_container.read(navigatorKeyProvider)->current()) {
            navigation->pop();
        }
    });
    connect(m_searchButton, &QToolButton::clicked, this,
            [this] { m_searchState->setDisplayed(!m_searchState->state().shown); });
    connect(m_refreshAll, &QToolButton::clicked, this, &SubscriptionScreen::onRefreshAllClicked);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty()) {
            m_searchState->resetTerm();
        } else {
            m_searchState->setTerm(toStdString(text));
        }
    });
    // Needs no immediate call: the search listener below builds the first rows when it is
    // registered.
    listenWhileAlive(this, *m_subscriptions, [this](const auto&) { rebuild(); });
    listenWhileAlive(
        this, *m_searchState,
        [this](const SubscriptionSearch& search) {
            m_search->setVisible(search.shown);
            rebuild();
        },
        StateNotifier<SubscriptionSearch>::Fire::Immediately);
    listenWhileAlive(
        this, *m_notifier,
        [this](const SubscriptionState& state) {
            // While all lists are updating the spinner covers the button, so a second run can't be
            // started from here. The flag belongs to the notifier's state, so a screen opened
            // during a run shows the spinner from the start.
            m_refreshSlot->setCurrentIndex(state.updatingAll ? 1 : 0);
        },
        StateNotifier<SubscriptionState>::Fire::Immediately);
    retranslate();
}

void SubscriptionScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

// Runs on a language change and at the end of rebuild, since the title carries the number of rows.
// That number is what passed the filter: 3 matches out of 10 subscriptions put 3 in the
// parentheses.
void SubscriptionScreen::retranslate() {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    const DisplayFormat& format = InterfaceLanguage::format();
    m_appBar->setTitle(texts.subscriptionGroups() + QStringLiteral(" (") +
                       format.isolated(format.number(m_shown)) + QLatin1Char(')'));
    m_search->setPlaceholderText(texts.searchSubscriptionByUrlAndRemark());
    m_empty->setText(texts.noItemFound());
}

// Starts from nothing each time. The loop also takes out the stretch left by the previous run,
// whose item has no widget, and deleting a null pointer does nothing.
void SubscriptionScreen::rebuild() {
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The pointers in here refer to rows that were just deleted.
    m_rowWidgets.clear();
    const auto& value = m_subscriptions->state();
    const std::string& term = m_searchState->state().term;
    m_shown = 0;
    // Without a value no rows are made and the count stays 0, so the label for an empty result
    // appears just as it does when no subscription matches.
    if (value.hasValue()) {
        for (const auto& subscription : value.value()) {
            if (!passes(subscription, term)) {
                continue;
            }
            ++m_shown;
            auto* row = new SubscriptionRow(subscription, m_list);
            m_rows->addWidget(row);
            m_rowWidgets.push_back(row);
            // Each handler captures its own copy of the subscription, because the loop variable
            // refers into the provider's state, which may be replaced before the click.
            connect(row, &SubscriptionRow::opened, this,
                    [this, subscription] { onOpen(subscription); });
            connect(row, &SubscriptionRow::qrCodeClicked, this,
                    [this, subscription] { onQrCode(subscription); });
            connect(row, &SubscriptionRow::copyClicked, this,
                    [this, subscription] { onCopy(subscription); });
            connect(row, &SubscriptionRow::shareClicked, this,
                    [this, subscription] { onShare(subscription); });
            connect(row, &SubscriptionRow::deleteClicked, this, [this, subscription] {
                spawnGuarded(confirmDelete(this, m_notifier, *subscription.id));
            });
            // Goes to the database directly and not through the notifier. The record passed is the
            // one the row was built from, with manuallyUpdate alone replaced.
            connect(row, &SubscriptionRow::manuallyUpdateToggled, this,
                    [this, subscription](bool on) {
                        m_container.read(databaseProvider)
                            ->subscriptionDao()
                            .upsert(subscription.copyWith({.manuallyUpdate = on}));
                    });
        }
    }
    // Takes up the height left over, so a few rows stay at the top instead of spreading out.
    m_rows->addStretch();
    m_empty->setVisible(m_shown == 0);
    retranslate();
}

void SubscriptionScreen::onRefreshAllClicked() {
    auto messenger = m_container.read(scaffoldMessengerKeyProvider);
    // The coroutine lambda captures nothing and gets its pointers as parameters: parameters are
    // copied into the coroutine frame, whereas captures would vanish with the temporary lambda at
    // the first suspension.
    spawnGuarded([](std::shared_ptr<SubscriptionNotifier> notifier,
                    std::shared_ptr<GlobalKey<Messenger>> key) -> QCoro::Task<void> {
        QCoro::Task<SubscriptionNotifier::RunOutcome> run = notifier->updateAll();
        const SubscriptionNotifier::RunOutcome outcome = co_await run;
        // Looked up only after the wait, as the messenger may have changed or gone by then; with
        // none, the outcome goes unreported.
        Messenger* shown = key->current();
        if (!shown) {
            co_return;
        }
        // A failure is told with the counts of the lists that were refreshed beside it.
        if (outcome.lastFailure) {
            QString text = importFailureMessage(outcome.lastFailure, shown->texts());
            if (outcome.refreshed > 0) {
                text += countedLinks(outcome.counts, shown->texts(), InterfaceLanguage::format());
            }
            // With a failure and two refreshed lists the text is the failure message followed by
            // the counts; with a failure alone, just the message. If nothing failed and nothing
            // was refreshed, no message appears.
            shown->showSnackBar(text);
        } else if (outcome.refreshed > 0) {
            shown->showSnackBar(updateMessage(outcome.counts, shown->texts()));
        }
    }(m_notifier, std::move(messenger)));
}

void SubscriptionScreen::onOpen(const Model::Subscription& subscription) {
    // Has to come before the navigation, since the form shows the subscription the notifier holds.
    m_notifier->init(subscription);
    if (Navigation* navigation = m_container.read(navigatorKeyProvider)->current()) {
        SubscriptionForm::toNavigate(*navigation);
    }
}

// Wraps the link in the localized share message. Copy and share both send this text, while the QR
// code encodes the bare link.
QString SubscriptionScreen::shareText(const Model::Subscription& subscription) const {
    return Utils::generateShareMessage(m_notifier->createSkarnelioSubscriptionUrl(subscription),
                                       InterfaceLanguage::texts());
}

void SubscriptionScreen::onQrCode(const Model::Subscription& subscription) {
    spawnGuarded(SubscriptionQrDialog::openDialog(
        this, toQString(m_notifier->createSkarnelioSubscriptionUrl(subscription))));
}

void SubscriptionScreen::onCopy(const Model::Subscription& subscription) {
    QGuiApplication::clipboard()->setText(shareText(subscription));
    if (Messenger* messenger = m_container.read(scaffoldMessengerKeyProvider)->current()) {
        messenger->showSnackBar(messenger->texts().copiedClipboard());
    }
}

void SubscriptionScreen::onShare(const Model::Subscription& subscription) {
    // Where no share service is provided, the click does nothing.
    if (auto share = readIfProvided(m_container, shareServiceProvider)) {
        share->share(shareText(subscription), InterfaceLanguage::texts().appName());
    }
}

// Takes its arguments by value so that they live in the coroutine frame while the question is
// open. After the wait it uses only the notifier and the id, so the answer still counts if the
// screen has been closed meanwhile.
QCoro::Task<void> SubscriptionScreen::confirmDelete(QPointer<SubscriptionScreen> screen,
                                                    std::shared_ptr<SubscriptionNotifier> notifier,
                                                    std::string id) {
    QCoro::Task<std::optional<bool>> asked = DeleteConfirmationDialog::openDialog(screen);
    const std::optional<bool> answer = co_await asked;
    // A dialog that ends without an answer counts as a no.
    if (answer.value_or(false)) {
        notifier->deleteSubscription(id);
    }
}
