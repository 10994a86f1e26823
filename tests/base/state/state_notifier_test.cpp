#include "base/state/state_notifier.h"

#include <gtest/gtest.h>

#include <QObject>
#include <string>
#include <vector>

#include "base/state/qt_listen.h"

namespace {

struct CounterState {
    int count = 0;
    std::string label;
    friend bool operator==(const CounterState&, const CounterState&) = default;
};

class CounterNotifier final : public StateNotifier<CounterState> {
public:
    CounterNotifier() : StateNotifier(CounterState{}) {}
    void increment() { setState({state().count + 1, state().label}); }
    void relabel(std::string label) { setState({state().count, std::move(label)}); }
    void touch() { setStateAlways(state()); }
};

}  // namespace

TEST(StateNotifier, NotifiesOnlyWhenTheValueChanges) {
    CounterNotifier notifier;
    std::vector<int> heard;
    auto s = notifier.listen([&](const CounterState& st) { heard.push_back(st.count); });
    notifier.increment();
    notifier.relabel("");  // equal state: silent
    notifier.increment();
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
    EXPECT_EQ(notifier.state().count, 2);
}

TEST(StateNotifier, AlwaysNotifyReportsEqualStates) {
    CounterNotifier notifier;
    int heard = 0;
    auto s = notifier.listen([&](const CounterState&) { ++heard; });
    notifier.touch();
    notifier.touch();
    EXPECT_EQ(heard, 2);
}

TEST(StateNotifier, FireImmediatelyGivesCurrentStateFirst) {
    CounterNotifier notifier;
    notifier.increment();
    std::vector<int> heard;
    auto s = notifier.listen([&](const CounterState& st) { heard.push_back(st.count); },
                             CounterNotifier::Fire::Immediately);
    notifier.increment();
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
}

TEST(StateNotifier, HandleDisconnectsOnDestructionAndMayOutliveNotifier) {
    Subscription outliving;
    int heard = 0;
    {
        CounterNotifier notifier;
        {
            auto scoped = notifier.listen([&](const CounterState&) { ++heard; });
            notifier.increment();
        }
        notifier.increment();
        EXPECT_FALSE(notifier.hasListeners());
        outliving = notifier.listen([&](const CounterState&) { ++heard; });
    }
    outliving.cancel();  // the notifier is gone; cancelling must be harmless
    EXPECT_EQ(heard, 1);
}

TEST(StateNotifier, ListenerCancelledByAnotherDuringNotificationIsSkipped) {
    CounterNotifier notifier;
    int second = 0;
    Subscription b;
    auto a = notifier.listen([&](const CounterState&) { b.cancel(); });
    b = notifier.listen([&](const CounterState&) { ++second; });
    notifier.increment();
    EXPECT_EQ(second, 0);
}

TEST(StateNotifier, WidgetSideListenerEndsWithItsObject) {
    CounterNotifier notifier;
    int heard = 0;
    auto* owner = new QObject;
    listenWhileAlive(owner, notifier, [&](const CounterState&) { ++heard; });
    notifier.increment();
    delete owner;
    notifier.increment();
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(notifier.hasListeners());
}

TEST(StateNotifier, ControllerIsOpenForPlainValues) {
    StateController<int> controller(3);
    int last = 0;
    auto s = controller.listen([&](const int& v) { last = v; });
    controller.setState(4);
    EXPECT_EQ(last, 4);
}
