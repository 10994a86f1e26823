#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QtGlobal>
#include "base/provider/provider.h"
#include "base/state/state_notifier.h"
#include "base/state/subscription.h"
#include "feature/personal_servers/personal_vpns_state.h"

class Database;

// The personal list's pages of the user's own servers over one live query at a time. Each new
// search, filter, clear or page ends the running query before the next one starts, and a list
// that an ended query still had under way is dropped, so an old search never replaces a new one.
class PersonalVPNsNotifier final : public StateNotifier<PersonalVPNsState> {
public:
    // Each page asks for this many rows more than the last one held.
    static constexpr std::int64_t pageStep = 50;

    // Starts the first query (100 rows) at once; the state is the empty one until it answers.
    PersonalVPNsNotifier(std::shared_ptr<Database> database, std::string clientId);
    Q_DISABLE_COPY_MOVE(PersonalVPNsNotifier)

    void search(std::string term);
    // Only the servers of that subscription; the search term is dropped.
    void filter(std::string subscriptionId);
    // No search and no filter.
    void clear();
    // Asks for a page more when the last one came full; otherwise the list is complete.
    void fetchMore();

private:
    void restart(PersonalVPNsState first);
    void subscribeToVPNsTable();

    std::shared_ptr<Database> m_database;
    std::string m_clientId;
    Subscription m_query;
    // Each query takes the next number; only the latest one's lists are shown.
    std::uint64_t m_latestQuery = 0;
};

// Made when the personal list opens and freed when it goes, which ends its query.
extern const Provider<PersonalVPNsNotifier> personalVPNsNotifier;
