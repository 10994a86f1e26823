#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QtGlobal>

#include "base/provider/provider.h"
#include "base/state/state_notifier.h"
#include "base/state/subscription.h"
#include "core/model/rule_type.h"
#include "core/repository/database_provider.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/settings/settings_state.h"
#include "core/utils/dns_resolver_provider.h"

class BypassAddressUpdater;

// Holds the one current settings record of the run. It is read from the preference store when the
// notifier is made; the four rule lists follow from the rule table a few event-loop turns later,
// each list in its own change, and an edit made meanwhile is kept. Every edit replaces the record
// at once, so the next connection, test or interface language uses it before it is saved;
// submit() stores it.
//
// The changes store nothing.
class SettingsNotifier final : public StateNotifier<SettingsState> {
public:
    SettingsNotifier(std::shared_ptr<SharedPreferencesRepository> preferences,
                     std::shared_ptr<Database> database, std::shared_ptr<DnsResolver> resolver);
    ~SettingsNotifier() override;
    Q_DISABLE_COPY_MOVE(SettingsNotifier)

    // Stores the record. When one of the four port texts is no port from 1 to 65535, or a DNS
    // server is none the core can use, throws FormatError naming the field and stores nothing.
    // When the preference file cannot be written, throws its error (DiskFullError on a full disk)
    // and resolves nothing. Returns when every key is written; the by-pass addresses are then
    // resolved and stored in the background.
    void submit();

    // Whether a field that the store keeps differs from what was last read or stored; the rule
    // lists do not count, as their screens store them in the rule table at once.
    bool hasUnsavedChanges() const;
    // Puts those fields back as last read or stored: the interface language with them.
    void discardChanges();

    // Replaces the named fields: a setting without rules of its own needs no setter
    // (`change({.sniffing = true})`; `{.udpGateway = std::nullopt}` clears an optional one).
    void change(SettingsState::Changes changes);
    // A whole number typed for `field` (SettingsNumbers::wholeNumber); nothing changes for an
    // empty text or one that is no finite number.
    void changeWholeNumber(FieldChange<int> SettingsState::Changes::*field, std::string_view text);

    // The settings with rules of their own.
    void setConnectionMode(std::optional<ConnectionMode> mode);  // none: vpn
    // An integer only: FormatError for any other text but the empty one, which changes nothing.
    void setSocketTimeout(std::string_view text);
    // Also moves the local proxy's listen address: "0.0.0.0" while allowed, else "127.0.0.1".
    void setAllowConnectionsFromLAN(bool value);
    void setTLSFragmentSize(std::string text);                      // an empty text changes nothing
    void setTLSFragmentSleep(std::string text);                     // an empty text changes nothing
    void setPredefinedRules(std::optional<PredefinedRules> rules);  // none: globalProxy
    void setDomainStrategy(std::optional<DomainStrategy> strategy);  // none: ipIfNonMatch
    // The proxy, bypass or block list; the country kinds have no list here and change nothing.
    void setRoutingRuleByType(RuleType type, SettingsState::TextList values);

private:
    // Loads the rule list of ruleListSources[index], then the next one.
    void loadRuleList(std::size_t index);

    std::shared_ptr<Database> m_database;
    std::shared_ptr<SharedPreferencesRepository> m_preferences;
    std::shared_ptr<BypassAddressUpdater> m_bypassAddresses;
    // The record as last read from the store or written to it.
    SettingsState m_stored;
    // The rule list being loaded. A listener rather than an awaited first result: a coroutine
    // waiting on a database that goes first would never resume and never be freed.
    Subscription m_ruleLoad;
};

inline const Provider<SettingsNotifier> settingsNotifierProvider{
    "settingsNotifierProvider", [](ProviderContainer& container) {
        return std::make_shared<SettingsNotifier>(
            container.read(sharedPreferencesRepositoryProvider), container.read(databaseProvider),
            container.read(dnsResolverProvider));
    }};
