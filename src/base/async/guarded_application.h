#pragma once

#include <QEvent>
#include <QObject>

#include "base/async/guarded_zone.h"

// A Qt application whose event delivery never lets an exception cross the event loop: an error
// thrown by an event handler, a slot or a timer callback goes to the guarded zone instead.
// Use it as GuardedApplication<QApplication> (or QCoreApplication, QGuiApplication).
template <class Base>
class GuardedApplication final : public Base {
public:
    GuardedApplication(int& argc, char** argv) : Base(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return Base::notify(receiver, event);
        } catch (...) {
            GuardedZone::report(std::current_exception());
            return false;
        }
    }
};
