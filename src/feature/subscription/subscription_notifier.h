#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "base/provider/provider.h"
#include "base/state/state_notifier.h"
#include "base/state/subscription.h"
#include "core/syncing/automatic_subscription_update.h"
#include "feature/add_server/import_counts.h"
#include "feature/subscription/subscription_state.h"

class CrashReporter;
class LinkImporter;
class Logger;
class SharedPreferencesRepository;
class SpeedTesterNotifier;

// The server-list subscriptions: opens one with a paged live list of its servers, edits and saves
// it, refreshes it from its address, refreshes all of them by hand or, when due, on the return to
// the foreground, deletes one with its servers and makes its share link. It lives for the run.
//
// A refresh downloads the list (never through the local proxy), parses its links with a fresh
// import context (private rows, no flags of an earlier run) and, when at least one server came
// out, replaces the subscription's servers and stamps its sync date in one transaction; a list of
// only bad links, or one that does not download, leaves everything as it was. A server of the
// list that is stored already in another list or as the user's own stays as it is stored: its
// link counts as already added. So does the link of a server the subscription held before the
// refresh (it is stored anew, under a new row): a refresh counts as added only servers that were
// not in its group. Subscriptions whose
// address does not start with "http" (lists pasted or decrypted) are never downloaded.
//
// A refresh of all goes through the subscriptions one after another; one that fails is logged
// and the next one follows; the time of the run is stored afterwards ("last_checked_update_
// subscriptions"), which also postpones the next automatic run. The two runs of all never overlap.
//
// Sorting by speed is the speed tester's run over the opened subscription's servers: the delays
// it measures reorder the live list, and with "delete VPNs without speed from subscription" set
// it removes the servers the core tested and found dead.
class SubscriptionNotifier final : public StateNotifier<SubscriptionState>,
                                   public AutomaticSubscriptionUpdate {
public:
    static constexpr std::int64_t pageSize = 20;

    // Without a crash reporter (null) the automatic refresh only logs its failures; without a
    // speed tester (null) sorting does nothing.
    SubscriptionNotifier(std::shared_ptr<LinkImporter> importer,
                         std::shared_ptr<SharedPreferencesRepository> preferences,
                         std::shared_ptr<CrashReporter> crashReporter,
                         std::shared_ptr<SpeedTesterNotifier> speedTester = nullptr);
    ~SubscriptionNotifier() override;
    Q_DISABLE_COPY_MOVE(SubscriptionNotifier)

    // Opens the subscription: its first two pages of the user's servers (the servers of every
    // subscription when it has no id yet), the running refreshes still shown.
    void init(Model::Subscription subscription);
    // The next page, or, when the last one was not full, the end of `loading`.
    void fetchMore();

    void setSubscriptionRemark(std::string text);
    void setSubscriptionUrl(std::string text);
    void setSubscriptionManuallyUpdate(bool value);
    void setSubscriptionAutomaticallyUpdate(bool value);
    void setSubscriptionIsSpeedChecked(bool value);
    // Stores the edited subscription; DatabaseError when the write fails.
    void submit();

    // Refreshes the given subscription, or the one opened, and gives how many of its links were
    // added and why the others were not (none for a list that is not downloaded). Fails with the
    // download's HttpError, the list's FormatError or a DatabaseError; `updating` is cleared on
    // every path.
    QCoro::Task<ImportCounts> update(
        std::optional<Model::Subscription> subscriptionItem = std::nullopt);
    // What a run of all gives: how many of its lists were downloaded, the sum of their counts, and
    // the last failure of those that failed (none when none failed).
    struct RunOutcome {
        std::size_t refreshed = 0;
        ImportCounts counts;
        std::exception_ptr lastFailure;
    };
    // Refreshes every subscription that takes part in updates. Never fails: a failure is in the
    // outcome, beside the counts of the others. Returns at once, with nothing refreshed, while a
    // run of all is going on.
    QCoro::Task<RunOutcome> updateAll();
    // When the interval has passed since the last run of all (or there was none), refreshes those
    // that update automatically. Never fails: failures are logged and reported.
    QCoro::Task<void> updateAutomaticallyAll() override;

    // The subscription and its servers, in one transaction.
    void deleteSubscription(const std::string& id);

    // Tests the opened subscription's servers; ends when the speed tester's run ends and fails
    // with its failure.
    QCoro::Task<void> sortBySpeed();
    const std::shared_ptr<SpeedTesterNotifier>& speedTester() const { return m_speedTester; }

    // The own encrypted subscription link: of its address for a list that is downloaded, else of
    // the share links of its servers, one a line.
    std::string createSkarnelioSubscriptionUrl(const Model::Subscription& subscription) const;

private:
    void listenTo(std::int64_t limit);
    void setUpdatingAll(bool value);
    QCoro::Task<ImportCounts> refresh(Model::Subscription subscription);
    QCoro::Task<RunOutcome> refreshEach(std::vector<Model::Subscription> subscriptions);
    // Refreshes the subscriptions `load` reads, with the updating-all flag set meanwhile; gives
    // the last failure (of the read too), none when every one was refreshed.
    QCoro::Task<RunOutcome> refreshAll(std::function<std::vector<Model::Subscription>()> load);

    std::shared_ptr<LinkImporter> m_importer;
    std::shared_ptr<SharedPreferencesRepository> m_preferences;
    std::shared_ptr<CrashReporter> m_crashReporter;
    std::shared_ptr<SpeedTesterNotifier> m_speedTester;
    const Logger& m_logger;
    Subscription m_servers;
    int m_refreshes = 0;
    bool m_updatingAll = false;
};

// The subscriptions of the run; the resume hook's automatic update is this notifier.
extern const Provider<SubscriptionNotifier> subscriptionNotifier;
