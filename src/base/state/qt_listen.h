#pragma once

#include <QObject>

#include "base/state/state_notifier.h"

// Ties a subscription to a QObject: it is cancelled when the object is destroyed. This is how
// widgets watch notifiers without keeping handles of their own.
void keepWhileAlive(QObject* owner, Subscription subscription);

// Calls `onChange` with every new state of `notifier` while `owner` lives.
template <class T, class F>
void listenWhileAlive(QObject* owner, StateNotifier<T>& notifier, F&& onChange,
                      typename StateNotifier<T>::Fire fire = StateNotifier<T>::Fire::Later) {
    keepWhileAlive(owner, notifier.listen(std::forward<F>(onChange), fire));
}
