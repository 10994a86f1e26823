/*
 * Builds the settings page from a table of sections and rows and keeps it in step with
 * SettingsNotifier. Controls send edits to the notifier, and its state returns through onState,
 * which sets each row's visibility and, where the row has a show function, its value. Text fields
 * take their text once, when built. Save submits the edits and closes the screen; leaving with
 * unsaved edits asks first. Texts are held as accessors, so retranslate can fetch them again.
 * Methods that await a dialog hold a QPointer, since the screen may be gone afterwards.
 */
#include "feature/settings/ui/settings_screen.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "base/async/clock.h"
#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/provider/provider_container.h"
#include "base/provider/read_if_provided.h"
#include "base/state/qt_listen.h"
#include "core/navigation/navigation_keys.h"
#include "core/navigation/page_storage.h"
#include "feature/geo_data/geoip_assets_notifier.h"
#include "feature/home/proxy_connection_from_lan.h"
#include "feature/settings/accordion_state_notifier.h"
#include "feature/settings/settings_labels.h"
#include "feature/settings/settings_notifier.h"
#include "feature/settings/ui/geoip_download_action.h"
#include "feature/settings/ui/language_picker_dialog.h"
#include "feature/settings/ui/settings_text_field.h"
#include "feature/settings/url_rule_param.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/components/accordion.h"
#include "view/components/bordered_drop_down_button.h"
#include "view/components/bordered_switch_list_tile.h"
#include "view/components/countries_dialog.h"
#include "view/components/list_info_button.h"
#include "view/components/list_tile_button.h"
#include "view/components/raised_button.h"
#include "view/components/screen_app_bar.h"
#include "view/components/unsaved_changes_dialog.h"

namespace {

using Text = QString (AppLocalizations::*)() const;
using State = SettingsState;

// A text by reference rather than by value: the key names the row for control(), and the member
// pointer fetches the wording in whatever language is current when it is called.
struct Label {
    const char* key;
    Text text;
};
// Takes key and accessor from one word, so they cannot differ: LABEL(ipv6) becomes Label{"ipv6",
// &AppLocalizations::ipv6}.
#define LABEL(name)                    \
    Label {                            \
#name, &AppLocalizations::name \
    }

QString localized(Text text) {
    return (InterfaceLanguage::texts().*text)();
}

// The default visibility of a row that depends on no other setting.
const auto always = [](const State&) { return true; };

// The ports the core listens on or asks: digits only, and a number a port can have.
const SettingsTextField::Range portRange{1, 65535, true};

}  // namespace

// The builder keeps a reference to the container, which must therefore outlive the route, and
// reads the providers only when the screen is built. The clock and both pickers are not set here,
// so the constructor fills in its defaults.
Route SettingsScreen::getRoute(ProviderContainer& container) {
    const QString path = QString::fromLatin1(location);
    return Route{path, path, [&container](const std::any&) -> QWidget* {
                     return new SettingsScreen(Context{
                         .settings = container.read(settingsNotifierProvider),
                         .sections = container.read(accordionStateProvider),
                         .navigator = container.read(navigatorKeyProvider),
                         .messenger = container.read(scaffoldMessengerKeyProvider),
                         .geoAssets = readIfProvided(container, geoipAssetsNotifierProvider),
                         .pageStorage = container.read(pageStorageProvider),
                         .saved = [&container] { recomputeProxyConnectionFromLan(container); },
                     });
                 }};
}

// The order matters: the defaults in m_context come before buildSections, which uses the clock,
// and the texts come after it, because the rows are created with empty ones.
SettingsScreen::SettingsScreen(Context context, QWidget* parent)
    : QWidget(parent),
      m_context(std::move(context)),
      m_appBar(new ScreenAppBar(QString())),
      m_scroll(new QScrollArea),
      m_list(new QWidget),
      m_save(new RaisedButton(QString())) {
    if (!m_context.languagePicker) {
        // Reads the language when the dialog opens, so the list selects the latest choice rather
        // than the one from when the screen was built.
        m_context.languagePicker = [this](QWidget* where) {
            return LanguagePickerDialog::openDialog(where, m_context.settings->state().language());
        };
    }
    if (m_context.clock == nullptr) {
        m_context.clock = &Clock::system();
    }
    if (!m_context.countryPicker) {
        m_context.countryPicker = &CountriesDialog::openDialogWithAll;
    }
    // addSection appends to this layout through m_list, so it must exist before buildSections
    // runs.
    auto* listLayout = new QVBoxLayout(m_list);
    listLayout->setContentsMargins(16, 8, 16, 96);
    listLayout->setSpacing(12);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_list);
    buildSections();
    // Takes up the spare height, so that collapsed sections stay together at the top. It has to
    // follow the sections, which are appended one after another.
    listLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addWidget(m_scroll, 1);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->addWidget(m_save);
    layout->addLayout(bottom);

    // Back goes through leave(), which may ask about unsaved edits, while Save goes straight to
    // storing them.
    connect(m_appBar, &ScreenAppBar::backClicked, this, [this] { spawnGuarded(leave()); });
    connect(m_save, &QPushButton::clicked, this, &SettingsScreen::onSave);
    // Without a page storage neither slot is connected, which is why both can use
    // m_context.pageStorage unchecked.
    if (m_context.pageStorage) {
        // An offset of zero needs no restoring: the view starts at the top.
        m_restoring = m_context.pageStorage->offset(scrollKey) > 0;
        connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
                &SettingsScreen::onScrollRangeChanged);
        connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &SettingsScreen::onScrolled);
    }
    // Gives the widgets their first texts, in the same way as a later change of language.
    retranslate();
    onState(m_context.settings->state());
    listenWhileAlive(this, *m_context.settings, [this](const State& state) { onState(state); });
}

// First defines a factory for each kind of row, then lists the sections in the order they appear.
// A factory creates the widget, connects its edits to the notifier and returns a Row with the key,
// the visibility test, the function that shows a state and the one that redoes the texts. A new
// setting is one more Row in a list.
void SettingsScreen::buildSections() {
    // The setters below copy this raw pointer; m_context holds the shared owner for as long as the
    // screen lives.
    SettingsNotifier* settings = m_context.settings.get();
    // Supplies the first text of the input fields; the other rows get their values from onState.
    const State& now = settings->state();
    using Getter = std::function<bool(const State&)>;
    using Visible = std::function<bool(const State&)>;

    // A toggle goes to `set` and so to the notifier; the tile is then set from the state that
    // comes back. The tile is both sender and context of the connection, so the setter goes away
    // with it.
    const auto switchRow = [](Label title, std::optional<Label> subtitle, Getter value,
                              std::function<void(bool)> set, Visible visible = always) {
        auto* tile = new BorderedSwitchListTile(QString(), QString(), false);
        QObject::connect(tile, &BorderedSwitchListTile::toggled, tile, std::move(set));
        return Row{title.key, tile, std::move(visible),
                   [tile, value](const State& s) { tile->setValue(value(s)); },
                   [tile, title, subtitle] {
                       tile->setTitle(localized(title.text));
                       tile->setSubtitle(subtitle ? localized(subtitle->text) : QString());
                   }};
    };
    // A switch this system cannot honour: shown off and disabled, with the reason as subtitle.
    const auto unavailableRow = [](Label title, Label reason, Visible visible = always) {
        auto* tile = new BorderedSwitchListTile(QString(), QString(), false);
        tile->setEnabled(false);
        // The show function is left empty, so onState handles only the visibility, and no setter
        // is connected: the setting cannot be changed from this row.
        return Row{title.key, tile, std::move(visible), {}, [tile, title, reason] {
                       tile->setTitle(localized(title.text));
                       tile->setSubtitle(localized(reason.text));
                   }};
    };
    // The show function is empty here too, so a new state never replaces what the user is typing.
    // The text flows one way, from the field to `set`. A range of std::nullopt places no numeric
    // bounds, and `explain` repeats the hint as the field's explanation.
    const auto fieldRow = [](Label label, std::optional<Label> hint, const std::string& initial,
                             std::optional<SettingsTextField::Range> range,
                             std::function<void(std::string)> set, Visible visible = always,
                             bool explain = false) {
        auto* field = new SettingsTextField(
            QString::fromStdString(initial), range,
            [set = std::move(set)](const QString& typed) { set(typed.toStdString()); });
        return Row{label.key, field, std::move(visible), {}, [field, label, hint, explain] {
                       field->setLabel(localized(label.text));
                       const QString hintText = hint ? localized(hint->text) : QString();
                       field->setHint(hintText);
                       field->setExplanation(explain ? hintText : QString());
                   }};
    };
    // A field for a whole number, always visible and with its hint as explanation. The pointer to
    // member says which entry of Changes the text is meant for, so one factory serves all such
    // settings.
    const auto numberRow = [&](Label label, Label hint, int initial, double min, double max,
                               FieldChange<int> SettingsState::Changes::*field) {
        // This lambda may capture by reference because it runs only inside buildSections. The
        // setter it passes on lives as long as the field and therefore copies `settings` and
        // `field`.
        return fieldRow(
            label, hint, std::to_string(initial), SettingsTextField::Range{min, max, true},
            [settings, field](const std::string& text) {
                settings->changeWholeNumber(field, text);
            },
            always, true);
    };
    // A row that only leads somewhere: it shows no value, so onState just decides whether it is
    // visible.
    const auto buttonRow = [](Label title, std::optional<Label> subtitle,
                              std::function<void()> onClick, Visible visible = always) {
        auto* button = new ListTileButton(QString(), QString());
        QObject::connect(button, &QPushButton::clicked, button, std::move(onClick));
        return Row{title.key, button, std::move(visible), {}, [button, title, subtitle] {
                       button->setTitle(localized(title.text));
                       button->setSubtitle(subtitle ? localized(subtitle->text) : QString());
                   }};
    };
    // A button that also displays a value computed from the state. The click opens a picker, and
    // the new value arrives through the state, not from the click handler.
    const auto infoRow = [](Label title, std::function<QString(const State&)> value,
                            std::function<void()> onClick) {
        auto* button = new ListInfoButton(QString(), QString());
        QObject::connect(button, &QPushButton::clicked, button, std::move(onClick));
        return Row{title.key, button, always,
                   [button, value](const State& s) { button->setInfo(value(s)); },
                   [button, title] { button->setTitle(localized(title.text)); }};
    };
    // A drop-down of an enumeration; the labels are localised texts.
    const auto dropDownRow = [](Label label, auto items, auto value, auto set,
                                Visible visible = always) {
        using T = std::decay_t<decltype(items[0].first)>;
        // Created without items, since their wording depends on the language; the retranslate
        // function supplies them. T is the first type of the pairs, such as QUICMuxTunnel for
        // Names.
        auto* box = new BorderedDropDownButton<T>(QString(), {}, std::nullopt,
                                                  [set](const T& picked) { set(picked); });
        return Row{label.key, box, std::move(visible),
                   [box, value](const State& s) { box->setValue(value(s)); },
                   [box, label, items] {
                       box->setLabel(localized(label.text));
                       // The entries are built anew each time by calling the text functions, so
                       // they follow the current language.
                       std::vector<DropDownItem<T>> entries;
                       for (const auto& [member, text] : items) {
                           entries.push_back({member, text()});
                       }
                       box->setItems(std::move(entries));
                   }};
    };
    // Each of these serves twice: as the value of a switch and as the visibility of the rows that
    // depend on it. Turning the switch on therefore reveals them with the next state.
    const auto withMux = [](const State& s) { return s.mux(); };
    const auto withFragment = [](const State& s) { return s.tlsFragment(); };
    const auto withCustomRules = [](const State& s) { return s.routingProxyRule(); };
    const auto withLocalDns = [](const State& s) { return s.localDNS(); };
    // Makes the click handler of a rule list button. The title is localised at the click and not
    // when the row is built, so the opened page gets it in the current language.
    const auto ruleList = [this](Label title, RuleType type) {
        return [this, title, type] {
            push(QStringLiteral("/routing-rule-url"), URLRuleParam{localized(title.text), type});
        };
    };
    using Names = std::vector<std::pair<QUICMuxTunnel, std::function<QString()>>>;

    // The language row shows the name for the code in the state, so it follows the notifier as
    // soon as pickLanguage has changed it.
    addSection("general", [] { return localized(&AppLocalizations::general); },
               {
                   buttonRow(LABEL(siteCheckerList), LABEL(siteCheckerListHint),
                             [this] { push(QStringLiteral("/site-checker")); }),
                   infoRow(
                       LABEL(language),
                       [](const State& s) { return AppLanguage::languageName(s.language()); },
                       [this] { spawnGuarded(pickLanguage()); }),
                   switchRow(
                       LABEL(blockAdvertisements), std::nullopt,
                       [](const State& s) { return s.adsBlocker(); },
                       [settings](bool v) { settings->change({.adsBlocker = v}); }),
               });

    // The ports stay text on their way to the notifier, while the connection counts go through
    // changeWholeNumber. Three rows appear only with mux on, two only with TLS fragmenting on.
    // Hiding them does not touch their stored values.
    addSection(
        "connection", [] { return localized(&AppLocalizations::connection); },
        {
            fieldRow(
                LABEL(socksProxyPort), LABEL(socksProxyPortHint), now.socksProxyPort(), portRange,
                [settings](std::string t) { settings->change({.socksProxyPort = std::move(t)}); }),
            fieldRow(
                LABEL(serverPort), LABEL(serverPortHint), now.httpProxyPort(), portRange,
                [settings](std::string t) { settings->change({.httpProxyPort = std::move(t)}); }),
            switchRow(
                LABEL(enableSniffingTitle), LABEL(enableSniffingHint),
                [](const State& s) { return s.sniffing(); },
                [settings](bool v) { settings->change({.sniffing = v}); }),
            switchRow(LABEL(enableMux), LABEL(enableMuxHint), withMux,
                      [settings](bool v) { settings->change({.mux = v}); }),
            fieldRow(
                LABEL(muxTcpConnections), LABEL(muxTcpConnectionsHint),
                std::to_string(now.muxTcpConnection()), SettingsTextField::Range{-1, 1024},
                [settings](const std::string& t) {
                    // The typed text is handed on as it is together with the target member; making
                    // a number of it is left to the notifier.
                    settings->changeWholeNumber(&SettingsState::Changes::muxTcpConnection, t);
                },
                withMux),
            fieldRow(
                LABEL(muxXudpConnections), LABEL(muxTcpConnectionsHint),
                std::to_string(now.muxXudpConnection()), SettingsTextField::Range{-1, 1024},
                [settings](const std::string& t) {
                    settings->changeWholeNumber(&SettingsState::Changes::muxXudpConnection, t);
                },
                withMux),
            dropDownRow(
                LABEL(muxQuicTunnel),
                Names{{QUICMuxTunnel::reject, [] { return QStringLiteral("reject"); }},
                      {QUICMuxTunnel::allow, [] { return QStringLiteral("allow"); }},
                      {QUICMuxTunnel::skip, [] { return QStringLiteral("skip"); }}},
                [](const State& s) {
                    // The state may hold no choice yet. The drop-down then shows reject, but
                    // nothing is written until the user picks an entry.
                    return std::optional(s.muxQuicTunnel().value_or(QUICMuxTunnel::reject));
                },
                [settings](QUICMuxTunnel v) { settings->change({.muxQuicTunnel = v}); }, withMux),
            switchRow(LABEL(tlsFragment), std::nullopt, withFragment,
                      [settings](bool v) { settings->change({.tlsFragment = v}); }),
            fieldRow(
                LABEL(tlsFragmentSize), LABEL(tlsFragmentSizeHint), now.tlsFragmentSize(),
                std::nullopt,
                [settings](std::string t) { settings->setTLSFragmentSize(std::move(t)); },
                withFragment),
            fieldRow(
                LABEL(tlsFragmentSleep), LABEL(tlsFragmentSleepHint), now.tlsFragmentSleep(),
                std::nullopt,
                [settings](std::string t) { settings->setTLSFragmentSleep(std::move(t)); },
                withFragment),
            switchRow(
                LABEL(ipv6), LABEL(ipv6Hint), [](const State& s) { return s.ipv6(); },
                [settings](bool v) { settings->change({.ipv6 = v}); }),
            switchRow(
                LABEL(allowConnectionsFromLAN), LABEL(allowConnectionsFromLANHint),
                [](const State& s) { return s.allowConnectionsFromLAN(); },
                [settings](bool v) { settings->setAllowConnectionsFromLAN(v); }),
            switchRow(
                LABEL(allowInsecure), LABEL(allowInsecureHint),
                [](const State& s) { return s.allowInsecure(); },
                [settings](bool v) { settings->change({.allowInsecure = v}); }),
            // The gateway works through a tunnel, which this system does not have; the SOCKS
            // inbound relays UDP itself.
            unavailableRow(LABEL(udpForwarding), LABEL(udpForwardingUnavailable)),
        });

    using Strategies = std::vector<std::pair<DomainStrategy, std::function<QString()>>>;
    using Predefined = std::vector<std::pair<PredefinedRules, std::function<QString()>>>;
    // The two drop-downs use setters of their own on the notifier instead of change(). The four
    // buttons at the end lead to the rule pages and show only while the custom rules switch is on.
    addSection(
        "routing", [] { return localized(&AppLocalizations::routing); },
        {
            infoRow(
                LABEL(route),
                [](const State& s) {
                    // The label depends on the language as well as the route, so it is correct
                    // again only after the onState call that ends retranslate.
                    return SettingsLabels::routeLabel(s.route(), InterfaceLanguage::texts(),
                                                      InterfaceLanguage::format());
                },
                [this] { spawnGuarded(pickRoute()); }),
            dropDownRow(
                LABEL(domainStrategy),
                Strategies{
                    {DomainStrategy::asIS, [] { return localized(&AppLocalizations::asIS); }},
                    {DomainStrategy::ipIfNonMatch,
                     [] { return localized(&AppLocalizations::ipIfNonMatch); }},
                    {DomainStrategy::ipOnDemand,
                     [] { return localized(&AppLocalizations::ipOnDemand); }}},
                [](const State& s) { return std::optional(s.domainStrategy()); },
                [settings](DomainStrategy v) { settings->setDomainStrategy(v); }),
            dropDownRow(
                LABEL(predefinedRules),
                Predefined{{PredefinedRules::globalProxy,
                            [] { return localized(&AppLocalizations::globalProxy); }},
                           {PredefinedRules::bypassingLAN,
                            [] { return localized(&AppLocalizations::bypassingLAN); }},
                           {PredefinedRules::globalDirect,
                            [] { return localized(&AppLocalizations::globalDirect); }}},
                [](const State& s) { return std::optional(s.predefinedRules()); },
                [settings](PredefinedRules v) { settings->setPredefinedRules(v); }),
            switchRow(LABEL(routingProxyRule), std::nullopt, withCustomRules,
                      [settings](bool v) { settings->change({.routingProxyRule = v}); }),
            buttonRow(
                LABEL(bypassCountryRoutingRules), std::nullopt,
                [this] { push(QStringLiteral("/routing-rule-country")); }, withCustomRules),
            buttonRow(LABEL(proxyRoutingRules), std::nullopt,
                      ruleList(LABEL(proxyRoutingRules), RuleType::proxy), withCustomRules),
            buttonRow(LABEL(bypassRoutingRules), std::nullopt,
                      ruleList(LABEL(bypassRoutingRules), RuleType::bypass), withCustomRules),
            buttonRow(LABEL(blockRoutingRules), std::nullopt,
                      ruleList(LABEL(blockRoutingRules), RuleType::block), withCustomRules),
        });

    using Modes = std::vector<std::pair<ConnectionMode, std::function<QString()>>>;
    // The local port and the fake DNS notice show only with local DNS on. The remote and domestic
    // servers and the remote port do not depend on that switch.
    addSection(
        "advanced", [] { return localized(&AppLocalizations::advanced); },
        {
            switchRow(LABEL(enableLocalDNS), LABEL(enableLocalDNSHint), withLocalDns,
                      [settings](bool v) { settings->change({.localDNS = v}); }),
            // The proxy core (v2ray 4.34) has no fake DNS: it would take "fakedns" for a host.
            unavailableRow(LABEL(enableFakeDNS), LABEL(enableFakeDNSUnavailable), withLocalDns),
            fieldRow(
                LABEL(localDnsPort), LABEL(serverPortHint), now.localDnsPort(), portRange,
                [settings](std::string t) { settings->change({.localDnsPort = std::move(t)}); },
                withLocalDns),
            fieldRow(
                LABEL(dnsServer), LABEL(serverIpHint), now.remoteDnsServer(), std::nullopt,
                [settings](std::string t) { settings->change({.remoteDnsServer = std::move(t)}); }),
            fieldRow(
                LABEL(dnsPort), LABEL(remoteDnsPortHint), now.remoteDnsPort(), portRange,
                [settings](std::string t) { settings->change({.remoteDnsPort = std::move(t)}); }),
            fieldRow(LABEL(domesticDnsServer), LABEL(serverIpHint), now.domesticDnsServer(),
                     std::nullopt,
                     [settings](std::string t) {
                         settings->change({.domesticDnsServer = std::move(t)});
                     }),
            dropDownRow(
                LABEL(mode),
                Modes{{ConnectionMode::vpn, [] { return localized(&AppLocalizations::vpn); }},
                      {ConnectionMode::proxy, [] { return localized(&AppLocalizations::proxy); }}},
                [](const State& s) { return std::optional(s.mode()); },
                [settings](ConnectionMode v) { settings->setConnectionMode(v); }),
            switchRow(
                LABEL(connectOnBoot), std::nullopt,
                [](const State& s) { return s.connectOnBoot(); },
                [settings](bool v) { settings->change({.connectOnBoot = v}); }),
        });

    // This must stay the last section, because the geo data tile below is added to
    // m_sections.back(). Its key differs from the name of its title text; section() and the
    // accordion state go by the key. The socket timeout uses fieldRow directly, since it has its
    // own setter, but otherwise behaves like the number rows.
    addSection(
        "configuration", [] { return localized(&AppLocalizations::appConfiguration); },
        {
            switchRow(
                LABEL(fastestServersAutomaticallyLabel), std::nullopt,
                [](const State& s) { return s.fastestServersAutomatically(); },
                [settings](bool v) { settings->change({.fastestServersAutomatically = v}); }),
            switchRow(
                LABEL(automaticallySwitchToAvailableVPNLabel), std::nullopt,
                [](const State& s) { return s.automaticallySwitchToAvailableVPN(); },
                [settings](bool v) { settings->change({.automaticallySwitchToAvailableVPN = v}); }),
            fieldRow(
                LABEL(socketTimeout), LABEL(socketTimeoutHint), std::to_string(now.socketTimeout()),
                SettingsTextField::Range{1, 15, true},
                [settings](const std::string& text) { settings->setSocketTimeout(text); }, always,
                true),
            numberRow(LABEL(httpGetTimeout), LABEL(httpGetTimeoutHint), now.httpGetTimeout(), 1,
                      120, &SettingsState::Changes::httpGetTimeout),
            numberRow(LABEL(httpDownloadTimeout), LABEL(httpDownloadTimeoutHint),
                      now.httpDownloadTimeout(), 1, 600,
                      &SettingsState::Changes::httpDownloadTimeout),
            numberRow(LABEL(httpSiteCheckerTimeout), LABEL(httpSiteCheckerTimeoutHint),
                      now.httpSiteCheckerTimeout(), 1, 120,
                      &SettingsState::Changes::httpSiteCheckerTimeout),
            numberRow(LABEL(minimumIterationForSpeedTester),
                      LABEL(minimumIterationForSpeedTesterHint),
                      now.minimumIterationForSpeedTester(), 1, 50,
                      &SettingsState::Changes::minimumIterationForSpeedTester),
            numberRow(LABEL(maximumIterationForSpeedTester),
                      LABEL(maximumIterationForSpeedTesterHint),
                      now.maximumIterationForSpeedTester(), 1, 500,
                      &SettingsState::Changes::maximumIterationForSpeedTester),
            numberRow(LABEL(autoUpdateSubscriptionInterval),
                      LABEL(autoUpdateSubscriptionIntervalHint),
                      now.autoUpdateSubscriptionInterval(), 1, 50000,
                      &SettingsState::Changes::autoUpdateSubscriptionInterval),
            switchRow(
                LABEL(deleteVPNsFromSubscriptionWithoutSpeed), std::nullopt,
                [](const State& s) { return s.deleteVPNsFromSubscriptionWithoutSpeed(); },
                [settings](bool v) {
                    settings->change({.deleteVPNsFromSubscriptionWithoutSpeed = v});
                }),
        });
#undef LABEL
    // The tile exists only where a geo data notifier was provided; elsewhere the section ends with
    // the row above.
    if (m_context.geoAssets) {
        auto& rows = m_sections.back().rows;
        // The tile keeps a reference to the clock. The constructor has replaced a null clock
        // before this point, so the dereference holds.
        auto* tile = new GeoipDownloadAction(m_context.geoAssets, *m_context.clock);
        // addSection has already laid out its rows, so this tile is added to the body by hand. The
        // lookup relies on the object name and on the QVBoxLayout that addSection gives the body;
        // changing either there breaks this line.
        static_cast<QVBoxLayout*>(m_sections.back()
                                      .accordion->findChild<QWidget*>(QStringLiteral("sectionBody"))
                                      ->layout())
            ->addWidget(tile);
        // The tile listens to its notifier and to language changes itself, so there is nothing to
        // do for it here. The retranslate function is still a real, empty lambda: retranslate()
        // calls it unchecked, and an empty std::function would throw. An empty show function is
        // allowed, because onState tests for it.
        rows.push_back(Row{"downloadGeoipAssets", tile, always, {}, [] {}});
    }
}

// Stacks the widgets in a body, wraps that in an accordion and records the section for later
// updates. Sections appear in the order of the calls.
void SettingsScreen::addSection(std::string key, std::function<QString()> title,
                                std::vector<Row> rows) {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("sectionBody"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);
    for (const Row& row : rows) {
        // Adding a widget to the body's layout also makes the body its parent, so the Row keeps a
        // plain pointer without owning it.
        layout->addWidget(row.widget);
    }
    // The key opens the section as it was last left, and each toggle is reported back under the
    // same key.
    auto* accordion = new Accordion(QString(), body, m_context.sections->isOpen(key));
    // Takes its own copy of the key, which is moved away below.
    connect(accordion, &Accordion::toggled, this, [this, key] { m_context.sections->toggle(key); });
    static_cast<QVBoxLayout*>(m_list->layout())->addWidget(accordion);
    // Comes last, since it moves the key and the rows that the lines above still use.
    m_sections.push_back({std::move(key), std::move(title), accordion, std::move(rows)});
}

// Looks a section up by its fixed key, such as "routing", not by its title; null when there is
// none.
Accordion* SettingsScreen::section(const std::string& key) const {
    for (const auto& section : m_sections) {
        if (section.key == key) {
            return section.accordion;
        }
    }
    return nullptr;
}

// Searches the sections in order and returns the first row with that key, which is the name given
// to LABEL, such as "socksProxyPort". An unknown key gives null, and a hidden row is found as
// well.
QWidget* SettingsScreen::control(const std::string& labelKey) const {
    for (const auto& section : m_sections) {
        for (const auto& row : section.rows) {
            if (row.labelKey == labelKey) {
                return row.widget;
            }
        }
    }
    return nullptr;
}

// Hidden rows are refreshed too, so a row that becomes visible again already shows the current
// value. The sections themselves stay as they are, open or closed.
void SettingsScreen::onState(const State& state) {
    for (auto& section : m_sections) {
        for (auto& row : section.rows) {
            row.widget->setVisible(row.visible(state));
            if (row.show) {
                row.show(state);
            }
        }
    }
}

// After a failure the screen stays open with the edits in place; store() has then already told the
// user.
void SettingsScreen::onSave() {
    if (store()) {
        pop();
    }
}

// Submits the edits and returns true only if that went through. Both kinds of failure are logged,
// shown in a snack bar when a messenger is at hand, and answered with false, so that neither
// onSave nor mayPop closes the screen. Other exceptions pass through to the caller.
bool SettingsScreen::store() {
    try {
        m_context.settings->submit();
    } catch (const FormatError& error) {
        // A port left empty or out of range: nothing was stored and the screen stays.
        Logger::get("SettingsScreen").log(LogLevel::Fine, "Settings not saved: ", error);
        // The key may have no messenger at the moment; the failure is then only logged.
        if (auto* messenger = m_context.messenger->current()) {
            messenger->showSnackBar(QString::fromStdString(error.what()));
        }
        return false;
    } catch (const StateError& error) {
        // The file kept the old values: the screen stays, so the user can free space and save.
        Logger::get("SettingsScreen").log(LogLevel::Warning, "Settings not saved: ", error);
        // A full disk gets its own text, because the user can do something about it; other storage
        // errors get the general one.
        if (auto* messenger = m_context.messenger->current()) {
            messenger->showSnackBar(isDiskFull(error) ? messenger->texts().noSpaceLeft()
                                                      : messenger->texts().yourChangesNotSaved());
        }
        return false;
    }
    // Runs only after a successful submit, so the callback never acts on settings that were
    // refused.
    if (m_context.saved) {
        m_context.saved();
    }
    return true;
}

void SettingsScreen::pop() {
    if (auto* navigator = m_context.navigator->current()) {
        navigator->pop();
    }
}

// Decides whether the screen may close. Without unsaved edits it says yes at once, with no dialog.
// Otherwise the answer counts: save gives the result of store(), so a failed save keeps the
// screen; do not save drops the edits and allows closing; a dismissed dialog means stay.
QCoro::Task<bool> SettingsScreen::mayPop() {
    if (!m_context.settings->hasUnsavedChanges()) {
        co_return true;
    }
    const QPointer<SettingsScreen> self(this);
    QCoro::Task<std::optional<bool>> asking = UnsavedChangesDialog::openDialog(this);
    const std::optional<bool> save = co_await std::move(asking);
    // The pointer is tested before anything else is touched: if the screen was destroyed during
    // the wait, its members are gone as well.
    if (!self || !save) {
        co_return false;
    }
    if (*save) {
        co_return self->store();
    }
    // The notifier is shared and can outlive this screen, so edits left in it would still be there
    // when the settings are opened again.
    self->m_context.settings->discardChanges();
    co_return true;
}

// Needs its own guard besides the one in mayPop, because it goes on to use the screen after that
// task has finished.
QCoro::Task<void> SettingsScreen::leave() {
    const QPointer<SettingsScreen> self(this);
    QCoro::Task<bool> asking = mayPop();
    const bool mayGo = co_await std::move(asking);
    if (self && mayGo) {
        self->pop();
    }
}

// Restores the kept offset step by step, as the content may still be growing. With 600 kept and a
// maximum of 400, setValue stops at 400 and restoring goes on; once the maximum reaches 900, the
// value becomes 600 and restoring ends.
void SettingsScreen::onScrollRangeChanged(int, int maximum) {
    if (!m_restoring) {
        return;
    }
    const int kept = m_context.pageStorage->offset(scrollKey);
    m_scroll->verticalScrollBar()->setValue(kept);
    // Updated only after setValue, whose valueChanged signal reaches onScrolled at once. With the
    // flag still set, a value cut to 400 is not stored over the 600.
    m_restoring = maximum < kept;
}

// While restoring, the scroll bar moves on its own and not by the user's wish, so those offsets
// are not recorded.
void SettingsScreen::onScrolled(int offset) {
    if (!m_restoring) {
        m_context.pageStorage->setOffset(scrollKey, offset);
    }
}

// Does nothing when the key has no navigator. The task of the pushed page is not awaited, so a
// value the page closes with is not used here.
void SettingsScreen::push(const QString& path, std::any extra) {
    if (auto* navigator = m_context.navigator->current()) {
        spawnGuarded(navigator->push(path, std::move(extra)));
    }
}

// Changes only the notifier's state; the row's text follows through onState. A dismissed dialog
// leaves the language as it was.
QCoro::Task<void> SettingsScreen::pickLanguage() {
    const QPointer<SettingsScreen> self(this);
    QCoro::Task<std::optional<std::string>> picking = m_context.languagePicker(this);
    const std::optional<std::string> code = co_await std::move(picking);
    // Tests the screen first, as it may have been closed under the dialog.
    if (self && code) {
        self->m_context.settings->change({.language = *code});
    }
}

// Works like pickLanguage, with the picked code stored as the route and turned into a readable
// label by the route row.
QCoro::Task<void> SettingsScreen::pickRoute() {
    const QPointer<SettingsScreen> self(this);
    QCoro::Task<std::optional<std::string>> picking = m_context.countryPicker(this);
    const std::optional<std::string> code = co_await std::move(picking);
    if (self && code) {
        self->m_context.settings->change({.route = *code});
    }
}

// Fetches each text again in the current language, for the bar, the sections and all rows, hidden
// ones included.
void SettingsScreen::retranslate() {
    m_appBar->setTitle(localized(&AppLocalizations::settings));
    m_save->setText(localized(&AppLocalizations::save));
    for (auto& section : m_sections) {
        section.accordion->setTitle(section.title());
        for (auto& row : section.rows) {
            row.retranslate();
        }
    }
    // Has to come last: the drop-downs have just received new items, and values such as the route
    // label are localised too.
    onState(m_context.settings->state());
}

// Qt sends this event when the language changes while the screen exists; the base class still gets
// it afterwards.
void SettingsScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}
