#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "base/state/subscription.h"

// Listeners of one kind of event, called in the order they were added. A listener may add or
// cancel listeners (itself included) while it is being called; a cancelled listener is not called
// again, not even later in the same notification. Subscriptions may outlive the list.
// Not thread-safe: use it from one thread.
template <class... Args>
class ListenerList final {
public:
    using Listener = std::function<void(const Args&...)>;

    ListenerList() = default;
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    Subscription add(Listener listener) {
        auto slot = std::make_shared<Slot>(Slot{std::move(listener), true});
        m_state->slots.push_back(slot);
        std::weak_ptr<State> weakState = m_state;
        std::weak_ptr<Slot> weakSlot = slot;
        return Subscription([weakState, weakSlot] {
            auto state = weakState.lock();
            auto added = weakSlot.lock();
            if (!state || !added) {
                return;
            }
            added->active = false;
            std::erase(state->slots, added);
        });
    }

    void notify(const Args&... args) const {
        const auto snapshot = m_state->slots;  // listeners may change the list meanwhile
        for (const auto& slot : snapshot) {
            if (slot->active) {
                slot->listener(args...);
            }
        }
    }

    bool isEmpty() const { return m_state->slots.empty(); }
    std::size_t size() const { return m_state->slots.size(); }

private:
    struct Slot {
        Listener listener;
        bool active;
    };
    struct State {
        std::vector<std::shared_ptr<Slot>> slots;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
