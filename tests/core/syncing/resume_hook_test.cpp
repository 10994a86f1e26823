#include "core/syncing/resume_hook.h"

#include <vector>

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include "core/syncing/automatic_subscription_update.h"
#include "platform/fake/fake_advertising_repository.h"
#include "platform/fake/fake_application_state.h"
#include "support/event_loop.h"

namespace {

constexpr auto active = Qt::ApplicationActive;
constexpr auto inactive = Qt::ApplicationInactive;
constexpr auto hidden = Qt::ApplicationHidden;

// Counts the updates it is asked for; each stays pending until release() is called, as a long
// update of many subscriptions would.
class PendingSubscriptionUpdate final : public QObject, public AutomaticSubscriptionUpdate {
    Q_OBJECT

public:
    QCoro::Task<void> updateAutomaticallyAll() override {
        ++started;
        co_await qCoro(this, &PendingSubscriptionUpdate::released);
        ++finished;
    }
    void release() { Q_EMIT released(); }

    int started = 0;
    int finished = 0;

Q_SIGNALS:
    void released();
};

struct Hook {
    explicit Hook(Qt::ApplicationState initial)
        : state(std::make_shared<FakeApplicationState>(initial)), hook(state, ads, subscriptions) {}
    // Lets the updates that still wait end with the test (they resume on the next turn).
    ~Hook() {
        subscriptions->release();
        processEvents();
    }

    std::shared_ptr<FakeApplicationState> state;
    std::shared_ptr<FakeAdvertisingRepository> ads = std::make_shared<FakeAdvertisingRepository>();
    std::shared_ptr<PendingSubscriptionUpdate> subscriptions =
        std::make_shared<PendingSubscriptionUpdate>();
    ResumeHook hook;
};

}  // namespace

// A return to the foreground is an activation after the application had been active and then was
// not; the first activation of the run and every other change do nothing.
TEST(ResumeHookTest, OnlyAReturnToTheForegroundOffersAnAdAndUpdatesTheSubscriptions) {
    struct Case {
        const char* name;
        Qt::ApplicationState initial;
        std::vector<Qt::ApplicationState> changes;
        int returns;
    };
    const std::vector<Case> cases = {
        {"first activation", inactive, {active}, 0},
        {"first activation from hidden", hidden, {active}, 0},
        {"focus lost and back", inactive, {active, inactive, active}, 1},
        {"active at start, then back", active, {inactive, active}, 1},
        {"hidden and back", active, {hidden, active}, 1},
        {"through inactive and hidden", active, {inactive, hidden, active}, 1},
        {"two returns", inactive, {active, inactive, active, hidden, active}, 2},
        {"leaving only", active, {inactive, hidden, inactive}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hook hook(c.initial);
        for (const auto state : c.changes) {
            hook.state->set(state);
        }
        processEvents();
        EXPECT_EQ(hook.ads->adRequests(), c.returns);
        EXPECT_EQ(hook.subscriptions->started, c.returns);
        EXPECT_EQ(hook.ads->initializeCalls(), 0);
    }
}

// The update starts at once; the ad waits for the next event-loop turn, and neither waits for the
// other: a pending update does not hold back the ad or the next return.
TEST(ResumeHookTest, NeitherTheAdNorTheUpdateIsAwaited) {
    Hook hook(active);
    hook.state->set(inactive);
    hook.state->set(active);
    EXPECT_EQ(hook.subscriptions->started, 1);
    EXPECT_EQ(hook.ads->adRequests(), 0);
    processEvents();
    EXPECT_EQ(hook.ads->adRequests(), 1);
    EXPECT_EQ(hook.subscriptions->finished, 0);

    hook.state->set(inactive);
    hook.state->set(active);
    processEvents();
    EXPECT_EQ(hook.ads->adRequests(), 2);
    EXPECT_EQ(hook.subscriptions->started, 2);

    hook.subscriptions->release();
    processEvents();
    EXPECT_EQ(hook.subscriptions->finished, 2);
}

// A run without an ad service, or without the subscription update, does the other part.
TEST(ResumeHookTest, AMissingServiceSkipsOnlyItsPart) {
    const auto state = std::make_shared<FakeApplicationState>(active);
    const auto ads = std::make_shared<FakeAdvertisingRepository>();
    const auto subscriptions = std::make_shared<PendingSubscriptionUpdate>();
    const ResumeHook withoutAds(state, nullptr, subscriptions);
    const ResumeHook withoutUpdate(state, ads, nullptr);
    state->set(inactive);
    state->set(active);
    processEvents();
    EXPECT_EQ(subscriptions->started, 1);
    EXPECT_EQ(ads->adRequests(), 1);
    subscriptions->release();
    processEvents();
}

#include "resume_hook_test.moc"
