#pragma once

#include <cstdint>
#include <memory>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "base/async/async_mutex.h"
#include "core/settings/settings_state.h"
#include "feature/settings/bypass_address_resolver.h"

class Database;
class SharedPreferencesRepository;

// Keeps the preference of the resolved by-pass addresses in step with the saved settings: the
// addresses of the by-pass rules, then those of the selected country by-pass categories added to
// them. With custom rules off, or without by-pass rules, the stored list is emptied; the country
// categories add to it only when they give an address.
//
// A save does not wait for this: resolving a large domain category takes long. Updates run one at
// a time, and one still waiting when a later one is asked for is dropped, so the last save wins.
class BypassAddressUpdater final {
public:
    BypassAddressUpdater(std::shared_ptr<SharedPreferencesRepository> preferences,
                         std::shared_ptr<Database> database, std::shared_ptr<DnsResolver> resolver);
    Q_DISABLE_COPY_MOVE(BypassAddressUpdater)

    // Ends when the addresses of `saved` are stored, or when a later update took its place. A
    // failed read of the categories is thrown after the by-pass rules' addresses are stored.
    QCoro::Task<void> update(SettingsState saved);

private:
    QCoro::Task<void> storeRuleAddresses(const SettingsState& saved);
    QCoro::Task<void> addCountryAddresses(const SettingsState& saved);

    std::shared_ptr<SharedPreferencesRepository> m_preferences;
    std::shared_ptr<Database> m_database;
    BypassAddressResolver m_resolver;
    AsyncMutex m_mutex;
    std::uint64_t m_requested = 0;
};
