/*
 * Turns the Qt event loop by hand for a test. runUntil() does the waiting, and runFor() is a
 * runUntil() whose condition never holds. pollUntil() uses runFor() as its pause between probes.
 */
#include "support/event_loop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

#include "base/async/spawn_guarded.h"

bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired()) {
            // Asked once more, as the condition may have come true since the loop last asked.
            return condition();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() by itself can leave objects given to deleteLater() alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!condition()) {
            QThread::msleep(1);
        }
    }
    return true;
}

bool pollUntil(const std::function<bool()>& probe, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval) {
    QDeadlineTimer deadline(timeout);
    while (!probe()) {
        if (deadline.hasExpired()) {
            return false;
        }
        runFor(interval);
    }
    return true;
}

bool runUntilSpawnedTasksEnd(std::chrono::milliseconds timeout) {
    // A task that a posted event (a timer of no time) is about to spawn counts too.
    processEvents();
    return finishSpawnedTasks(timeout);
}

void runFor(std::chrono::milliseconds duration) {
    runUntil([] { return false; }, duration);
}

void processEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A second pass, for events that the deletions posted.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
