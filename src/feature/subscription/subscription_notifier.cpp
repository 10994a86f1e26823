/*
 * Keeps the opened subscription and a live page of its servers in one state, and runs the
 * downloads that replace a subscription's servers. The state is written from two sides: init and
 * the setters change it directly, while the query opened by listenTo delivers rows as the database
 * changes. A refresh goes through update, which counts what is running, and then refresh, which
 * downloads, parses and writes. Runs over many lists go through refreshAll and refreshEach into
 * the same update, with m_updatingAll as their guard. init decides which subscription the calls
 * without an argument work on.
 */
#include "feature/subscription/subscription_notifier.h"

#include <algorithm>
#include <set>

#include "base/async/scope_exit.h"
#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/errors/network_failure.h"
#include "base/logging/logger.h"
#include "base/provider/provider_container.h"
#include "base/provider/read_if_provided.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/services/crash_reporter.h"
#include "core/utils/share_link/own_link_codec.h"
#include "feature/add_server/import_context.h"
#include "feature/add_server/import_log_text.h"
#include "feature/add_server/import_text.h"
#include "feature/add_server/link_importer.h"
#include "feature/add_server/link_importer_provider.h"
#include "feature/settings/settings_preferences.h"
#include "feature/speed_tester/speed_tester_notifier.h"
#include "feature/speed_tester/speed_tester_providers.h"

namespace {

// The prefix alone tells a list that can be downloaded from a pasted one; the comparison is
// case-sensitive and does not look at the rest of the address.
bool isDownloaded(const Model::Subscription& subscription) {
    return subscription.url.starts_with(ImportText::listAddressPrefix);
}

}  // namespace

const Provider<SubscriptionNotifier> subscriptionNotifier{
    "subscriptionNotifier", [](ProviderContainer& container) {
        return std::make_shared<SubscriptionNotifier>(
            container.read(linkImporterProvider),
            container.read(sharedPreferencesRepositoryProvider),
            readIfProvided(container, crashReporterProvider),
            readIfProvided(container, speedTesterNotifierProvider));
    }};

// The base is initialised before the members, so `importer` is still whole when its clock is read,
// and is moved from only afterwards.
SubscriptionNotifier::SubscriptionNotifier(std::shared_ptr<LinkImporter> importer,
                                           std::shared_ptr<SharedPreferencesRepository> preferences,
                                           std::shared_ptr<CrashReporter> crashReporter,
                                           std::shared_ptr<SpeedTesterNotifier> speedTester)
    : StateNotifier(SubscriptionState{
          .subscription = {.url = "", .createDate = DateTime::fromClock(importer->clock().now())}}),
      m_importer(std::move(importer)),
      m_preferences(std::move(preferences)),
      m_crashReporter(std::move(crashReporter)),
      m_speedTester(std::move(speedTester)),
      m_logger(Logger::get("SubscriptionNotifier")) {}

SubscriptionNotifier::~SubscriptionNotifier() = default;

void SubscriptionNotifier::init(Model::Subscription subscription) {
    // Ended first, so that no late rows of the previous subscription land in the new state.
    m_servers.cancel();
    // The state is replaced whole, so the marks of running work are taken from the members: a
    // refresh started before the switch stays visible.
    setState(SubscriptionState{.subscription = std::move(subscription),
                               .vpns = {},
                               .currentBatch = pageSize,
                               .loading = true,
                               .updating = m_refreshes > 0,
                               .updatingAll = m_updatingAll});
    // The first limit is 20 + 20 = 40; currentBatch stays at 20 until the rows arrive and the
    // callback sets it to 40.
    listenTo(state().currentBatch + pageSize);
}

// A page is full when the rows reach the limit: 40 rows at limit 40 reopen the query with 60,
// while 35 rows mean the end and only clear `loading`. A second call before the new rows arrive
// asks for the same 60, since currentBatch moves only with a delivery.
void SubscriptionNotifier::fetchMore() {
    if (static_cast<std::int64_t>(state().vpns.size()) >= state().currentBatch) {
        listenTo(state().currentBatch + pageSize);
        return;
    }
    SubscriptionState next = state();
    next.loading = false;
    setState(std::move(next));
}

// The query takes a larger limit and no offset, so each delivery replaces the whole list instead
// of adding a page to it. The callback sets the rows and currentBatch together, because fetchMore
// compares the two.
void SubscriptionNotifier::listenTo(std::int64_t limit) {
    m_servers =
        m_importer->database()
            .vpnDao()
            .watchYourVpnsWithStatus(m_importer->clientId(),
                                     {.limit = limit, .subscription = state().subscription.id})
            .listen([this, limit](const std::vector<VpnWithStatus>& rows) {
                SubscriptionState next = state();
                next.vpns = rows;
                next.currentBatch = limit;
                setState(std::move(next));
            });
}

// This setter and the ones below change only the state. The edits reach the database through
// submit, or through a successful refresh of the opened subscription, which writes the copy it was
// started with.
void SubscriptionNotifier::setSubscriptionRemark(std::string text) {
    SubscriptionState next = state();
    next.subscription.remark = std::move(text);
    setState(std::move(next));
}

void SubscriptionNotifier::setSubscriptionUrl(std::string text) {
    SubscriptionState next = state();
    next.subscription.url = std::move(text);
    setState(std::move(next));
}

void SubscriptionNotifier::setSubscriptionManuallyUpdate(bool value) {
    SubscriptionState next = state();
    next.subscription.manuallyUpdate = value;
    setState(std::move(next));
}

void SubscriptionNotifier::setSubscriptionAutomaticallyUpdate(bool value) {
    SubscriptionState next = state();
    next.subscription.automaticallyUpdate = value;
    setState(std::move(next));
}

void SubscriptionNotifier::setSubscriptionIsSpeedChecked(bool value) {
    SubscriptionState next = state();
    next.subscription.isSpeedChecked = value;
    setState(std::move(next));
}

void SubscriptionNotifier::submit() {
    m_importer->database().subscriptionDao().upsert(state().subscription);
}

QCoro::Task<ImportCounts> SubscriptionNotifier::update(
    std::optional<Model::Subscription> subscriptionItem) {
    // Copied before the first wait, so later edits or another init do not change what this run
    // refreshes.
    Model::Subscription subscription = subscriptionItem.value_or(state().subscription);
    if (!isDownloaded(subscription)) {
        co_return ImportCounts{};
    }
    // A count and not a flag, because refreshes can overlap: when one of two ends, m_refreshes
    // goes from 2 to 1 and `updating` stays set until the other ends too.
    ++m_refreshes;
    SubscriptionState running = state();
    running.updating = true;
    setState(std::move(running));
    // Runs on return and on an exception alike. It reads the state anew, since rows or edits may
    // have changed it during the download and an older copy would undo them.
    const ScopeExit refreshEnded([this] {
        --m_refreshes;
        SubscriptionState done = state();
        done.updating = m_refreshes > 0;
        setState(std::move(done));
    });
    QCoro::Task<ImportCounts> work = refresh(std::move(subscription));
    const ImportCounts counts = co_await work;
    co_return counts;
}

QCoro::Task<ImportCounts> SubscriptionNotifier::refresh(Model::Subscription subscription) {
    QCoro::Task<std::vector<std::string>> download = m_importer->downloadLinks(subscription.url);
    std::vector<std::string> links = co_await download;
    // A refresh starts clean: private rows, and no failure of an earlier run skips a look-up.
    auto context = std::make_shared<ImportContext>(false);
    // The location it gives is not used here. The look-up ends before the parsing starts and works
    // on the same context; if it throws, the refresh ends before a stored row is touched.
    QCoro::Task<IpInfo> probe =
        m_importer->ipLocation(std::string(LinkImporter::probeAddress), context);
    co_await probe;
    QCoro::Task<std::vector<LinkImporter::LinkResult>> parsing =
        m_importer->submitAll(std::move(links), true, subscription.id, context);
    std::vector<LinkImporter::LinkResult> results = co_await parsing;
    std::vector<Vpn> servers;
    for (auto& result : results) {
        if (result.vpn) {
            servers.push_back(std::move(*result.vpn));
        }
    }
    // With no server to put in their place the old rows have to stay, so this returns before the
    // transaction and leaves the sync date alone too. Without an id there is no group whose rows
    // could be replaced.
    if (servers.empty() || !subscription.id) {
        m_logger.fine("refresh found no usable link: " + ImportLogText::ofUrl(subscription.url));
        co_return ImportCounts{.notAdded = context->refused};
    }
    Database& database = m_importer->database();
    const DateTime now = DateTime::fromClock(m_importer->clock().now());
    ImportCounts counts;
    std::size_t keptAsStored = 0;
    // The deletion and the insert belong together: were they separate, a failed insert would leave
    // the subscription without servers.
    database.transaction([&] {
        // The download took its time: a subscription deleted meanwhile must not come back.
        if (!database.subscriptionDao().exists(*subscription.id)) {
            m_logger.fine("refresh of a deleted subscription dropped: " +
                          ImportLogText::ofUrl(subscription.url));
            // Leaves only the lambda; the code after the transaction still runs and returns counts
            // with nothing added.
            return;
        }
        // Only the subscription's own rows give way; a server stored by another list or by the
        // user stays as it is, and its link counts as already added.
        VpnDao& rows = database.vpnDao();
        // Read before the deletion, because afterwards nothing tells a returning server from a new
        // one.
        const std::set<VpnDao::ServerKey> before = rows.serverKeysOfSubscription(*subscription.id);
        rows.deleteVPNsBySubscription(*subscription.id);
        const std::vector<std::size_t> leftOut = rows.insertAllNew(servers);
        keptAsStored = leftOut.size();
        // The left-out positions refer to the order of `servers`, so the list must not be
        // reordered between the insert and this call; it is moved from here on.
        const std::vector<Vpn> written =
            LinkImporter::withoutLeftOut(std::move(servers), leftOut, *context);
        // A server the group held before is written anew, under a new row, but not added.
        const auto stayed = static_cast<std::size_t>(std::count_if(
            written.begin(), written.end(),
            [&](const Vpn& server) { return before.contains(VpnDao::keyOf(server)); }));
        // With 10 servers written, 7 of them in the group before, 3 count as added and
        // alreadyAdded grows by 7. `stayed` is counted among `written`, so the difference cannot
        // go below zero.
        counts.added = written.size() - stayed;
        context->refused.alreadyAdded += stayed;
        database.subscriptionDao().upsert(subscription.copyWith({.lastSyncDate = now}));
    });
    // Copied after the transaction, which may have raised alreadyAdded.
    counts.notAdded = context->refused;
    if (keptAsStored > 0) {
        m_logger.fine(std::to_string(keptAsStored) + " links stored already, kept as they were: " +
                      ImportLogText::ofUrl(subscription.url));
    }
    co_return counts;
}

QCoro::Task<SubscriptionNotifier::RunOutcome> SubscriptionNotifier::refreshEach(
    std::vector<Model::Subscription> subscriptions) {
    RunOutcome outcome;
    for (auto& subscription : subscriptions) {
        // The address text and the kind of list are taken first, because the subscription is moved
        // into update below.
        const std::string address = ImportLogText::ofUrl(subscription.url);
        const bool downloaded = isDownloaded(subscription);
        try {
            QCoro::Task<ImportCounts> one = update(std::move(subscription));
            outcome.counts += co_await one;
            // update returns at once for a list that is not downloaded, without failing, so that
            // case must not count as refreshed.
            outcome.refreshed += downloaded ? 1 : 0;
        } catch (const std::exception& error) {
            // One dead list must not keep the others from their refresh.
            m_logger.fine("refresh of " + address + " failed: " + describeError(error));
            outcome.lastFailure = std::current_exception();
        }
    }
    // Stored even when lists failed, so a dead list is not tried again by the automatic run until
    // the interval is over.
    m_preferences->setLastCheckedUpdateSubscriptionsDate(m_importer->clock().nowMilliseconds());
    co_return outcome;
}

// The member is the guard against a second run and the state's field shows it to listeners. They
// change together, and init copies the member into the state it builds.
void SubscriptionNotifier::setUpdatingAll(bool value) {
    m_updatingAll = value;
    SubscriptionState next = state();
    next.updatingAll = value;
    setState(std::move(next));
}

QCoro::Task<SubscriptionNotifier::RunOutcome> SubscriptionNotifier::refreshAll(
    std::function<std::vector<Model::Subscription>()> load) {
    setUpdatingAll(true);
    RunOutcome outcome;
    try {
        // `load` is called inside the try, so a failed read ends in the outcome as well and the
        // flag is still cleared below.
        QCoro::Task<RunOutcome> run = refreshEach(load());
        outcome = co_await run;
    } catch (...) {
        outcome.lastFailure = std::current_exception();
    }
    setUpdatingAll(false);
    co_return outcome;
}

QCoro::Task<SubscriptionNotifier::RunOutcome> SubscriptionNotifier::updateAll() {
    // QCoro tasks start running at once, so nothing suspends between this check and the setting of
    // the flag in refreshAll, and no second run can slip in between.
    if (m_updatingAll) {
        co_return RunOutcome{};
    }
    QCoro::Task<RunOutcome> run = refreshAll([this] {
        return m_importer->database().subscriptionDao().watchEnabledSubscriptions().fetch();
    });
    const RunOutcome outcome = co_await run;
    co_return outcome;
}

QCoro::Task<void> SubscriptionNotifier::updateAutomaticallyAll() {
    if (m_updatingAll) {
        co_return;
    }
    const std::optional<std::int64_t> last = m_preferences->getLastCheckedUpdateSubscriptionsDate();
    const std::int64_t interval =
        SettingsPreferences::get<SettingsPreferences::Field::autoUpdateSubscriptionInterval>(
            *m_preferences);
    // The interval is in minutes and the clock in milliseconds: 60 minutes give 60 * 60'000 =
    // 3'600'000, and the run is due only once more than that has passed.
    const bool due = !last || m_importer->clock().nowMilliseconds() > *last + interval * 60'000;
    if (!due) {
        co_return;
    }
    QCoro::Task<RunOutcome> run = refreshAll([this] {
        return m_importer->database().subscriptionDao().watchEnabledAutoSubscriptions().fetch();
    });
    const RunOutcome outcome = co_await run;
    const std::exception_ptr failure = outcome.lastFailure;
    if (failure) {
        // Nobody waits for this run: its failure ends here, logged, and reported when it is no
        // failure of the network.
        const std::string message = "updateAutomaticallyAll: " + describeError(failure);
        m_logger.warning(message);
        if (m_crashReporter && !isNetworkFailure(failure)) {
            spawnGuarded(m_crashReporter->captureException(message + ".", {}));
        }
    }
}

void SubscriptionNotifier::deleteSubscription(const std::string& id) {
    Database& database = m_importer->database();
    database.transaction([&] {
        database.vpnDao().deleteVPNsBySubscription(id);
        database.subscriptionDao().hardDelete(id);
    });
}

QCoro::Task<void> SubscriptionNotifier::sortBySpeed() {
    if (!m_speedTester) {
        co_return;
    }
    // The tester may outlive this notifier's state changes: it gets its own copies.
    const std::shared_ptr<SpeedTesterNotifier> tester = m_speedTester;
    QCoro::Task<void> sorting =
        tester->sortYourServersBySpeed(m_importer->clientId(), state().subscription);
    co_await sorting;
}

std::string SubscriptionNotifier::createSkarnelioSubscriptionUrl(
    const Model::Subscription& subscription) const {
    std::string text;
    if (isDownloaded(subscription)) {
        text = subscription.url;
    } else {
        // Reads the rows from the database once, with no limit given, instead of taking the page
        // in the state, which may hold only part of the servers.
        const auto rows =
            m_importer->database()
                .vpnDao()
                .watchYourVpnsWithStatus(m_importer->clientId(), {.subscription = subscription.id})
                .fetch();
        for (const auto& row : rows) {
            if (!text.empty()) {
                text += '\n';
            }
            text += row.vpn.url;
        }
    }
    return m_importer->codec().subscriptionLink(text);
}

std::shared_ptr<AutomaticSubscriptionUpdate> makeAutomaticSubscriptionUpdate(
    ProviderContainer& container) {
    // The same shared notifier the screens use, so manual and automatic runs meet the same
    // m_updatingAll guard.
    return container.read(subscriptionNotifier);
}
