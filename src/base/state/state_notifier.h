#pragma once

#include <utility>

#include "base/state/listener_list.h"

// Holds one immutable state record and tells its listeners when it is replaced.
//
// Subclasses (the notifiers of the system) replace the state through setState() with a modified
// copy; readers take state() and listen for changes. A listener is called synchronously, on the
// thread that changed the state, with the new state.
template <class T>
class StateNotifier {
public:
    using State = T;
    enum class Fire { Later, Immediately };

    explicit StateNotifier(T initial) : m_state(std::move(initial)) {}
    virtual ~StateNotifier() = default;
    StateNotifier(const StateNotifier&) = delete;
    StateNotifier& operator=(const StateNotifier&) = delete;

    const T& state() const { return m_state; }

    // The listener runs on every replacement of the state, and once at once when asked to.
    // It stays registered while the returned subscription lives.
    Subscription listen(typename ListenerList<T>::Listener listener, Fire fire = Fire::Later) {
        if (fire == Fire::Immediately) {
            listener(m_state);
        }
        return m_listeners.add(std::move(listener));
    }

    bool hasListeners() const { return !m_listeners.isEmpty(); }

protected:
    // Replaces the state; listeners hear of it only when the new value differs from the old.
    void setState(T next) {
        if (next == m_state) {
            return;
        }
        setStateAlways(std::move(next));
    }

    // Replaces the state and tells the listeners even when the value is equal to the old one.
    void setStateAlways(T next) {
        m_state = std::move(next);
        m_listeners.notify(m_state);
    }

private:
    T m_state;
    ListenerList<T> m_listeners;
};

// A notifier whose state anyone may replace: for plain values with no rules of their own.
template <class T>
class StateController final : public StateNotifier<T> {
public:
    using StateNotifier<T>::StateNotifier;
    using StateNotifier<T>::setState;
    using StateNotifier<T>::setStateAlways;
};
