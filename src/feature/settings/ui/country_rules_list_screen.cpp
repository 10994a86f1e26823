/*
 * Shows the geo entries matching a search text and a type filter, and collects rule choices that
 * reach the database only on Save. Each change of the filters goes through watch(), which drops
 * the old result and subscribes to a new query; its entries or its error come back through
 * showState(), which picks the spinner, a message or the list. The pending choices live in
 * m_selection, apart from the entries, so they outlast a new search. The model reads them through
 * a callback, so whatever changes the selection must be followed by a model update or a new
 * watch().
 */
#include "feature/settings/ui/country_rules_list_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

#include "base/async/spawn_guarded.h"
#include "base/logging/logger.h"
#include "base/provider/provider_container.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/dao/geo_dat_dao.h"
#include "core/repository/dao/routing_rule_dao.h"
#include "core/repository/database.h"
#include "core/repository/database_provider.h"
#include "feature/settings/geo_data_first_import.h"
#include "feature/settings/geo_entry_labels.h"
#include "feature/settings/geo_rule_detail_args.h"
#include "feature/settings/ui/geo_entry_list_model.h"
#include "feature/settings/ui/geo_entry_row_delegate.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/components/bordered_drop_down_button.h"
#include "view/components/country_choices.h"
#include "view/components/raised_button.h"
#include "view/components/screen_app_bar.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/progress_indicator.h"
#include "view/widgets/text_label.h"

namespace {

// The values are page indexes of m_states and must match the order in which the constructor adds
// the pages.
enum StatePage { waitingPage, messagePage, listPage };

}  // namespace

Route CountryRulesListScreen::getRoute(ProviderContainer& container) {
    const QString path = QString::fromLatin1(location);
    // The container is captured by reference and read only when the screen is built, so it must
    // outlive the route.
    return Route{path, path, [&container](const std::any&) -> QWidget* {
                     return new CountryRulesListScreen(
                         Context{.database = container.read(databaseProvider),
                                 .firstImport = container.read(geoDataFirstImportProvider),
                                 .navigator = container.read(navigatorKeyProvider),
                                 .messenger = container.read(scaffoldMessengerKeyProvider)});
                 }};
}

// Builds the widgets first and subscribes last, because the listeners use the model, the labels
// and the pages. The rules are watched apart from the entries: they arrive as one map and only
// change what the switches show, not which rows there are.
CountryRulesListScreen::CountryRulesListScreen(Context context, QWidget* parent)
    : QWidget(parent),
      m_context(std::move(context)),
      m_search(new QLineEdit),
      m_type(new BorderedDropDownButton<std::optional<GeoType>>(
          QString(), {}, std::optional<GeoType>(),
          [this](const std::optional<GeoType>& type) { setGeoType(type); })),
      m_states(new QStackedWidget),
      m_message(new TextLabel(CustomTypography::body50r())),
      m_model(new GeoEntryListModel([this](const std::string& id) { return m_selection.shown(id); },
                                    this)),
      m_delegate(new GeoEntryRowDelegate(this)),
      m_view(new QListView),
      m_save(new RaisedButton(QString())) {
    auto* appBar = new ScreenAppBar(QString());
    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(16, 0, 16, 8);
    filters->addWidget(m_search, 2);
    filters->addWidget(m_type, 1);

    auto* waiting = new QWidget;
    (new QVBoxLayout(waiting))->addWidget(new ProgressIndicator, 0, Qt::AlignCenter);
    auto* message = new QWidget;
    m_message->setAlignment(Qt::AlignHCenter);
    (new QVBoxLayout(message))->addWidget(m_message, 0, Qt::AlignCenter);
    m_view->setModel(m_model);
    // A view does not own its delegate; this one is freed as a child of the screen.
    m_view->setItemDelegate(m_delegate);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setMouseTracking(true);
    m_view->viewport()->setCursor(Qt::PointingHandCursor);
    // The view's own background would hide the page's.
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setObjectName(QStringLiteral("countryRulesList"));
    connect(m_delegate, &GeoEntryRowDelegate::switchClicked, this, &CountryRulesListScreen::toggle);
    connect(m_delegate, &GeoEntryRowDelegate::rowClicked, this, [this](const QModelIndex& index) {
        // openDetail takes the entry by value, so its copy stays valid when the model's entries
        // are replaced while the detail is open.
        spawnGuarded(openDetail(m_model->entries().at(static_cast<std::size_t>(index.row()))));
    });
    m_states->addWidget(waiting);
    m_states->addWidget(message);
    m_states->addWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addLayout(filters);
    layout->addWidget(m_states, 1);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->addWidget(m_save);
    layout->addLayout(bottom);

    connect(appBar, &ScreenAppBar::backClicked, this, [this] {
        if (auto* navigator = m_context.navigator->current()) {
            navigator->pop();
        }
    });
    connect(m_search, &QLineEdit::textChanged, this, [this] { watch(); });
    connect(m_save, &QPushButton::clicked, this, [this] { spawnGuarded(save()); });
    retranslate();
    appBar->setTitle(InterfaceLanguage::texts().rulesIpAndSite());

    m_rulesSubscription = m_context.database->routingRuleDao().watchCountryRulesMap().listen(
        [this](const std::map<std::string, RuleType>& stored) {
            m_selection.setStored(stored);
            m_model->rulesChanged();
        });
    // Listening starts before ensure(), so a change of the import state made during that call is
    // not missed.
    m_importSubscription = m_context.firstImport->listen([this](bool) { showState(); });
    m_context.firstImport->ensure();
    watch();
}

namespace {

// The codes of the countries whose name in the language shown holds the search text: the stored
// display names are English.
std::vector<std::string> countriesNamed(const QString& search) {
    std::vector<std::string> codes;
    const QString term = search.trimmed();
    // A blank search names no country; without this return the empty term would be handed to the
    // filter.
    if (term.isEmpty()) {
        return codes;
    }
    for (const auto& entry : CountryChoices::filter(
             CountryChoices::entries(InterfaceLanguage::format()), term.toStdString())) {
        codes.push_back(entry.alpha2);
    }
    return codes;
}

}  // namespace

void CountryRulesListScreen::setGeoType(std::optional<GeoType> type) {
    m_geoType = type;
    m_type->setValue(type);
    watch();
}

// Starts the query for the current type and search text. The old result is cleared before listen()
// is called: cleared afterwards, entries delivered during the call would be lost. The country
// codes go along with the text so that a search in the interface language can also match.
void CountryRulesListScreen::watch() {
    m_entries.reset();
    m_error.reset();
    showState();
    m_entriesSubscription =
        m_context.database->geoDatDao()
            .watchSummary(m_geoType, m_search->text().toStdString(),
                          countriesNamed(m_search->text()))
            .listen([this](const std::vector<GeoDatLite>& entries) { onEntries(entries); },
                    [this](std::exception_ptr error) {
                        // The error stays until the next watch(), and showState() prefers it to
                        // any entries.
                        m_error = describeError(error);
                        showState();
                    });
}

void CountryRulesListScreen::onEntries(const std::vector<GeoDatLite>& entries) {
    m_entries = entries;
    m_model->setEntries(entries);
    showState();
}

// An empty result counts as waiting only while the import runs. No entries during the import show
// the spinner; once it has ended, the same empty result shows the "no item found" message. An
// error ends the waiting in either case.
bool CountryRulesListScreen::isWaiting() const {
    return !m_error && (!m_entries || (m_entries->empty() && m_context.firstImport->isImporting()));
}

QString CountryRulesListScreen::message() const {
    // The label keeps its last text while another page is shown, so the page decides whether that
    // text counts.
    return m_states->currentIndex() == messagePage ? m_message->text() : QString();
}

void CountryRulesListScreen::showState() {
    // This test must come first: when it fails and there is no error, m_entries is set, which the
    // emptiness test below relies on to dereference it.
    if (isWaiting()) {
        m_states->setCurrentIndex(waitingPage);
    } else if (m_error) {
        m_message->setText(QString::fromStdString(*m_error));
        m_states->setCurrentIndex(messagePage);
    } else if (m_entries->empty()) {
        m_message->setText(InterfaceLanguage::texts().noItemFound());
        m_states->setCurrentIndex(messagePage);
    } else {
        m_states->setCurrentIndex(listPage);
    }
}

void CountryRulesListScreen::toggle(const QModelIndex& index, RuleType type) {
    // Changes the pending choice only; save() is what stores it.
    m_selection.toggle(m_model->entries().at(static_cast<std::size_t>(index.row())).id, type);
    m_model->rulesChanged();
}

std::vector<CountryRulesListScreen::ShownRow> CountryRulesListScreen::rows() const {
    std::vector<ShownRow> shown;
    for (const GeoDatLite& entry : m_model->entries()) {
        shown.push_back({entry.id, GeoEntryLabels::label(entry, InterfaceLanguage::format()),
                         m_selection.shown(entry.id)});
    }
    return shown;
}

QAbstractItemView* CountryRulesListScreen::listView() const {
    return m_view;
}

QPoint CountryRulesListScreen::switchPosition(int row, RuleType type) const {
    const QModelIndex index = m_model->index(row);
    // Scrolling comes before visualRect(), whose result depends on the scroll position.
    m_view->scrollTo(index);
    QStyleOptionViewItem option;
    // The option is filled by hand with the rectangle, font and direction of the view, because
    // switchCell() computes the switch's place from it outside any painting.
    option.initFrom(m_view->viewport());
    option.rect = m_view->visualRect(index);
    option.font = m_view->font();
    option.direction = m_view->layoutDirection();
    return m_delegate->switchCell(option, index, type).center();
}

QPoint CountryRulesListScreen::rowPosition(int row) const {
    const QModelIndex index = m_model->index(row);
    m_view->scrollTo(index);
    // The point lies 20 pixels in from the row's leading edge, and visualRect() mirrors it for
    // right-to-left layouts. In a row from x = 0 with a width of 300, it is at x = 20 from left to
    // right and at x = 279 from right to left.
    const QRect rect = m_view->visualRect(index);
    // The picture's corner: beside the label and above the switches.
    return QStyle::visualRect(m_view->layoutDirection(), rect,
                              QRect(rect.left() + 20, rect.top() + 20, 1, 1))
        .topLeft();
}

// Opens the entry's detail with the rule now shown, pending choices included, and waits for it to
// close. The screen may be destroyed during the wait, so after it members are reached only through
// `self`, once that is known not to be null.
QCoro::Task<void> CountryRulesListScreen::openDetail(GeoDatLite entry) {
    auto* navigator = m_context.navigator->current();
    if (navigator == nullptr) {
        co_return;
    }
    const QPointer<CountryRulesListScreen> self(this);
    QCoro::Task<std::any> pushing = navigator->push(
        QStringLiteral("/geo-rule-detail"), GeoRuleDetailArgs{entry, m_selection.shown(entry.id)});
    const std::any result = co_await std::move(pushing);
    if (!self) {
        co_return;
    }
    // Only a Save of the detail changes the pending choice; closing it keeps it.
    if (const auto* saved = std::any_cast<GeoRuleDetailSaved>(&result)) {
        self->m_selection.set(entry.id, saved->ruleType);
    }
    // The query is started again however the detail was closed; pending choices are not affected.
    self->watch();
}

QCoro::Task<void> CountryRulesListScreen::save() {
    // Ignores clicks while a save is under way. The flag is cleared only on failure: after a
    // success it stays set, so a further click before the screen goes cannot save twice.
    if (m_saving) {
        co_return;
    }
    m_saving = true;
    m_save->setLabelWidget(new ProgressIndicator(24));
    try {
        // The changes go in one call, not row by row.
        m_context.database->routingRuleDao().replaceCountryRules(m_selection.changes());
    } catch (const std::exception& error) {
        Logger::get("CountryRulesListScreen").log(LogLevel::Fine, "Saving rules failed: ", error);
        if (auto* messenger = m_context.messenger->current()) {
            messenger->showSnackBar(QString::fromStdString(error.what()));
        }
        // The selection is left as it was, so the user can press Save again with the same choices.
        m_saving = false;
        m_save->setLabelWidget(nullptr);
        co_return;
    }
    if (auto* messenger = m_context.messenger->current()) {
        messenger->showSnackBar(InterfaceLanguage::texts().yourChangesSavedSuccessfully());
    }
    if (auto* navigator = m_context.navigator->current()) {
        navigator->pop();
    }
}

void CountryRulesListScreen::retranslate() {
    const auto& texts = InterfaceLanguage::texts();
    m_search->setPlaceholderText(texts.searchHere());
    m_type->setLabel(texts.type());
    m_type->setItems({{std::nullopt, texts.all()},
                      {GeoType::ip, GeoEntryLabels::geoTypeLabel(GeoType::ip, texts)},
                      {GeoType::site, GeoEntryLabels::geoTypeLabel(GeoType::site, texts)}});
    // Set again after the items are replaced, so that the choice held in m_geoType is the one
    // shown under its new label.
    m_type->setValue(m_geoType);
    m_delegate->setSwitchLabels({texts.block(), texts.bypass(), texts.proxy()});
    // The delegate draws the switch labels itself, so the rows need a repaint to show the new
    // ones.
    m_view->viewport()->update();
    m_save->setText(texts.save());
}

void CountryRulesListScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}
