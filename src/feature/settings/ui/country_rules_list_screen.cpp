#include "feature/settings/ui/country_rules_list_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "base/async/spawn_guarded.h"
#include "base/logging/logger.h"
#include "base/provider/provider_container.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/dao/geo_dat_dao.h"
#include "core/repository/dao/routing_rule_dao.h"
#include "core/repository/database.h"
#include "core/repository/database_provider.h"
#include "core/view/components/bordered_drop_down_button.h"
#include "core/view/components/country_choices.h"
#include "core/view/components/country_icon.h"
#include "core/view/components/raised_button.h"
#include "core/view/components/screen_app_bar.h"
#include "core/view/theme/custom_typography.h"
#include "core/view/widgets/progress_indicator.h"
#include "core/view/widgets/text_label.h"
#include "feature/settings/geo_data_first_import.h"
#include "feature/settings/geo_entry_labels.h"
#include "feature/settings/geo_rule_detail_args.h"
#include "feature/settings/ui/rule_switch.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

namespace {

enum StatePage { waitingPage, messagePage, listPage };

// One entry: its picture and label, its three switches under them; a click beside the switches
// opens the entry.
class EntryRow final : public QWidget {
public:
    EntryRow(const GeoDatLite& entry, std::function<void()> onClick)
        : m_onClick(std::move(onClick)) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 8, 16, 8);
        layout->setSpacing(12);
        layout->addWidget(new CountryIcon(GeoEntryLabels::icon(entry)), 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        auto* label = new TextLabel(GeoEntryLabels::label(entry, InterfaceLanguage::format()),
                                    CustomTypography::body100r());
        label->setMaximumLines(2);
        column->addWidget(label);
        m_switches = new QHBoxLayout;
        column->addLayout(m_switches);
        layout->addLayout(column, 1);
        setCursor(Qt::PointingHandCursor);
    }
    void addSwitch(RuleSwitch* rule) { m_switches->addWidget(rule); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onClick();
        }
    }

private:
    std::function<void()> m_onClick;
    QHBoxLayout* m_switches;
};

}  // namespace

Route CountryRulesListScreen::getRoute(ProviderContainer& container) {
    const QString path = QString::fromLatin1(location);
    return Route{path, path, [&container](const std::any&) -> QWidget* {
                     return new CountryRulesListScreen(
                         Context{.database = container.read(databaseProvider),
                                 .firstImport = container.read(geoDataFirstImportProvider),
                                 .navigator = container.read(navigatorKeyProvider),
                                 .messenger = container.read(scaffoldMessengerKeyProvider)});
                 }};
}

CountryRulesListScreen::CountryRulesListScreen(Context context, QWidget* parent)
    : QWidget(parent),
      m_context(std::move(context)),
      m_search(new QLineEdit),
      m_type(new BorderedDropDownButton<std::optional<GeoType>>(
          QString(), {}, std::optional<GeoType>(),
          [this](const std::optional<GeoType>& type) { setGeoType(type); })),
      m_states(new QStackedWidget),
      m_message(new TextLabel(CustomTypography::body50r())),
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
    auto* rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_rowsLayout->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(rows);
    m_states->addWidget(waiting);
    m_states->addWidget(message);
    m_states->addWidget(scroll);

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
            refreshSwitches();
        });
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
                        m_error = describeError(error);
                        showState();
                    });
}

void CountryRulesListScreen::onEntries(const std::vector<GeoDatLite>& entries) {
    m_entries = entries;
    showEntries();
    showState();
}

bool CountryRulesListScreen::isWaiting() const {
    return !m_error && (!m_entries || (m_entries->empty() && m_context.firstImport->isImporting()));
}

QString CountryRulesListScreen::message() const {
    return m_states->currentIndex() == messagePage ? m_message->text() : QString();
}

void CountryRulesListScreen::showState() {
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

void CountryRulesListScreen::showEntries() {
    for (QWidget* row : m_rowWidgets) {
        m_rowsLayout->removeWidget(row);
        row->deleteLater();
    }
    m_rowWidgets.clear();
    m_shownRows.clear();
    const auto& texts = InterfaceLanguage::texts();
    int at = 0;
    for (const GeoDatLite& entry : m_entries.value_or(std::vector<GeoDatLite>{})) {
        auto* row = new EntryRow(entry, [this, entry] { spawnGuarded(openDetail(entry)); });
        ShownRow shown{entry.id, GeoEntryLabels::label(entry, InterfaceLanguage::format()),
                       new RuleSwitch(texts.block()), new RuleSwitch(texts.bypass()),
                       new RuleSwitch(texts.proxy())};
        const std::pair<RuleSwitch*, RuleType> switches[] = {
            {shown.block, RuleType::countryBlock},
            {shown.bypass, RuleType::countryBypass},
            {shown.proxy, RuleType::countryProxy}};
        for (const auto& [rule, type] : switches) {
            row->addSwitch(rule);
            connect(rule, &RuleSwitch::toggled, this, [this, id = entry.id, type = type] {
                m_selection.toggle(id, type);
                refreshSwitches();
            });
        }
        m_rowsLayout->insertWidget(at++, row);
        m_rowWidgets.push_back(row);
        m_shownRows.push_back(shown);
    }
    refreshSwitches();
}

void CountryRulesListScreen::refreshSwitches() {
    for (const ShownRow& row : m_shownRows) {
        const std::optional<RuleType> shown = m_selection.shown(row.id);
        row.block->setValue(shown == RuleType::countryBlock);
        row.bypass->setValue(shown == RuleType::countryBypass);
        row.proxy->setValue(shown == RuleType::countryProxy);
    }
}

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
    self->watch();
}

QCoro::Task<void> CountryRulesListScreen::save() {
    if (m_saving) {
        co_return;
    }
    m_saving = true;
    m_save->setLabelWidget(new ProgressIndicator(24));
    try {
        m_context.database->routingRuleDao().replaceCountryRules(m_selection.changes());
    } catch (const std::exception& error) {
        Logger::get("CountryRulesListScreen").log(LogLevel::Fine, "Saving rules failed: ", error);
        if (auto* messenger = m_context.messenger->current()) {
            messenger->showSnackBar(QString::fromStdString(error.what()));
        }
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
    m_type->setValue(m_geoType);
    m_save->setText(texts.save());
}

void CountryRulesListScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}
