/*
 * Shows one geo entry with its rule switches, remark and values, and stores the edits when save is
 * pressed. The choice lives in m_selected: select() changes it and showSwitches() copies it to the
 * three switches, so they can't disagree. The values are loaded separately by loadValues(), once
 * control is back in the event loop. save() writes rule and remark in one transaction, then pops
 * with the saved choice as the result, whereas the back button pops without one.
 */
#include "feature/settings/ui/geo_rule_detail_screen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/provider/provider_container.h"
#include "core/model/date_time.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/dao/geo_dat_dao.h"
#include "core/repository/dao/routing_rule_dao.h"
#include "core/repository/database.h"
#include "core/repository/database_provider.h"
#include "feature/settings/geo_entry_labels.h"
#include "feature/settings/ui/rule_switch.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/components/country_icon.h"
#include "view/components/raised_button.h"
#include "view/components/screen_app_bar.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/progress_indicator.h"
#include "view/widgets/text_label.h"

namespace {

// The position here is also the index into m_switches, so the constructor, ruleSwitch() and
// showSwitches() all depend on this order.
constexpr RuleType switchTypes[] = {RuleType::countryBlock, RuleType::countryBypass,
                                    RuleType::countryProxy};

}  // namespace

Route GeoRuleDetailScreen::getRoute(ProviderContainer& container) {
    const QString path = QString::fromLatin1(location);
    return Route{path, path, [&container](const std::any& extra) -> QWidget* {
                     // The pointer form of any_cast gives null on a wrong or empty extra instead
                     // of throwing bad_any_cast, so the error can say what is needed. The
                     // container is captured by reference and must outlive the route.
                     const auto* args = std::any_cast<GeoRuleDetailArgs>(&extra);
                     if (args == nullptr) {
                         throw ArgumentError("the geo rule detail needs its entry");
                     }
                     return new GeoRuleDetailScreen(
                         Context{.database = container.read(databaseProvider),
                                 .navigator = container.read(navigatorKeyProvider),
                                 .messenger = container.read(scaffoldMessengerKeyProvider)},
                         *args);
                 }};
}

// Members are initialised in the order of their declaration. m_selected and m_remark read m_args,
// so m_args has to be declared before them.
GeoRuleDetailScreen::GeoRuleDetailScreen(Context context, GeoRuleDetailArgs args, QWidget* parent)
    : QWidget(parent),
      m_context(std::move(context)),
      m_args(std::move(args)),
      m_selected(m_args.ruleType),
      m_remark(new QLineEdit(QString::fromStdString(m_args.entry.remarks.value_or("")))),
      m_valuesState(new QStackedWidget),
      m_values(new QStringListModel(this)),
      m_valuesView(new QListView),
      m_save(new RaisedButton(InterfaceLanguage::texts().save())) {
    // A caller may pass its own clock in the context; without one the system clock dates the
    // edits.
    if (m_context.clock == nullptr) {
        m_context.clock = &Clock::system();
    }
    const auto& texts = InterfaceLanguage::texts();
    auto* appBar =
        new ScreenAppBar(GeoEntryLabels::label(m_args.entry, InterfaceLanguage::format()));
    auto* header = new QHBoxLayout;
    header->addWidget(new CountryIcon(GeoEntryLabels::icon(m_args.entry)));
    header->addWidget(new TextLabel(GeoEntryLabels::geoTypeLabel(m_args.entry.geoType, texts),
                                    CustomTypography::h16b()),
                      1);
    auto* switches = new QHBoxLayout;
    for (std::size_t i = 0; i < 3; ++i) {
        m_switches[i] = new RuleSwitch(GeoEntryLabels::ruleTypeLabel(switchTypes[i], texts));
        switches->addWidget(m_switches[i]);
        // The type is captured by value, as the loop variable is gone when the switch is used. The
        // new state of the switch isn't read: select() works it out from m_selected.
        connect(m_switches[i], &RuleSwitch::toggled, this,
                [this, type = switchTypes[i]] { select(type); });
    }
    auto* remarkLabel = new TextLabel(texts.remark(), CustomTypography::body50r());
    m_remark->setAccessibleName(texts.remark());
    // A geoip entry can hold a hundred thousand ranges: the view draws only the visible lines.
    m_valuesView->setModel(m_values);
    // Lets the view take one line's size for all of them instead of measuring each.
    m_valuesView->setUniformItemSizes(true);
    m_valuesView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* waiting = new QWidget;
    (new QVBoxLayout(waiting))->addWidget(new ProgressIndicator, 0, Qt::AlignCenter);
    // Page 0 is the progress indicator and page 1 the values; loadValues() moves on to page 1.
    m_valuesState->addWidget(waiting);
    m_valuesState->addWidget(m_valuesView);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 0, 16, 0);
    body->setSpacing(12);
    body->addLayout(header);
    body->addLayout(switches);
    body->addWidget(remarkLabel);
    body->addWidget(m_remark);
    body->addWidget(m_valuesState, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(appBar);
    layout->addLayout(body, 1);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->addWidget(m_save);
    layout->addLayout(bottom);

    connect(appBar, &ScreenAppBar::backClicked, this, [this] {
        if (auto* navigator = m_context.navigator->current()) {
            navigator->pop();
        }
    });
    connect(m_save, &QPushButton::clicked, this, [this] { spawnGuarded(save()); });
    showSwitches();
    // The entries are read after the first paint, so that the screen shows at once.
    QTimer::singleShot(0, this, &GeoRuleDetailScreen::loadValues);
}

RuleSwitch* GeoRuleDetailScreen::ruleSwitch(RuleType type) const {
    for (std::size_t i = 0; i < 3; ++i) {
        if (switchTypes[i] == type) {
            return m_switches[i];
        }
    }
    // Reached for a type that has no switch on this screen, so callers must expect null.
    return nullptr;
}

QStringList GeoRuleDetailScreen::values() const {
    return m_values->stringList();
}

void GeoRuleDetailScreen::loadValues() {
    try {
        const std::optional<GeoDat> entry =
            m_context.database->geoDatDao().getById(m_args.entry.id);
        QStringList lines;
        // An entry no longer stored gives an empty list, not an error.
        if (entry) {
            lines.reserve(static_cast<qsizetype>(entry->value.size()));
            for (const std::string& value : entry->value) {
                lines << QString::fromStdString(value);
            }
        }
        m_values->setStringList(lines);
    } catch (const std::exception& error) {
        Logger::get("GeoRuleDetailScreen")
            .log(LogLevel::Warning, "Reading the entry failed: ", error);
    }
    // Also reached after a logged failure, so the progress indicator gives way to an empty list
    // instead of turning forever.
    m_valuesState->setCurrentIndex(1);
}

void GeoRuleDetailScreen::select(RuleType type) {
    // Choosing the selected type again clears it. From block, a tap on bypass selects bypass, and
    // a second tap on bypass leaves no rule.
    m_selected = m_selected == type ? std::nullopt : std::optional(type);
    showSwitches();
}

void GeoRuleDetailScreen::showSwitches() {
    for (std::size_t i = 0; i < 3; ++i) {
        // An empty m_selected equals none of the types, so all three switches go off. The loop
        // also resets the switch that was on before.
        m_switches[i]->setValue(m_selected == switchTypes[i]);
    }
}

QCoro::Task<void> GeoRuleDetailScreen::save() {
    // Ignores further clicks once a save has begun. The flag is cleared only on failure, to allow
    // another try; after a success it stays set while the screen is closing.
    if (m_saving) {
        co_return;
    }
    m_saving = true;
    try {
        auto& database = *m_context.database;
        // Rule and remark belong to one transaction, so a remark that can't be stored takes the
        // rule change back with it.
        database.transaction([&] {
            database.routingRuleDao().replaceCountryRules({{m_args.entry.id, m_selected}});
            // Read afresh inside the transaction, because upsert() is given the whole entry and
            // only the remark and the date should differ from what is stored.
            std::optional<GeoDat> entry = database.geoDatDao().getById(m_args.entry.id);
            const std::string remark = m_remark->text().trimmed().toStdString();
            // No remark and an empty one count as equal, so an untouched field writes nothing and
            // the update date stays. Spaces at the ends don't count either: " home " is compared
            // as "home".
            if (entry && entry->remarks.value_or("") != remark) {
                // A cleared field is stored as no remark, not as empty text.
                entry->remarks = remark.empty() ? std::nullopt : std::optional(remark);
                entry->updateDate = DateTime::fromClock(m_context.clock->now());
                database.geoDatDao().upsert(*entry);
            }
        });
    } catch (const std::exception& error) {
        // An over-long remark, say: nothing is stored, and the user is told.
        m_saving = false;
        Logger::get("GeoRuleDetailScreen")
            .log(LogLevel::Warning, "Saving the entry failed: ", error);
        if (auto* messenger = m_context.messenger->current()) {
            messenger->showSnackBar(QString::fromStdString(error.what()));
        }
        co_return;
    }
    // Only reached once the transaction has gone through, so the message never announces a save
    // that failed.
    if (auto* messenger = m_context.messenger->current()) {
        messenger->showSnackBar(InterfaceLanguage::texts().yourChangesSavedSuccessfully());
    }
    // Popping comes last, since it may end this screen's life; no member is used after it. The
    // result holds an empty choice when the rule was removed.
    if (auto* navigator = m_context.navigator->current()) {
        navigator->pop(GeoRuleDetailSaved{m_selected});
    }
}
