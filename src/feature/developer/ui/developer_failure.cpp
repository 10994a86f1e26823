/*
 * Sends a failure to the guarded zone first and then to a snack bar, so it is reported even with
 * no messenger present.
 */
#include "feature/developer/ui/developer_failure.h"

#include <QString>

#include "base/async/guarded_zone.h"
#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"

namespace {

// The by-value parameter work lives in this coroutine's frame, which keeps a lambda's captures
// alive while its task runs. The try also catches a throw from work() itself, before any task
// exists.
QCoro::Task<void> guarded(std::function<QCoro::Task<void>()> work,
                          std::shared_ptr<GlobalKey<Messenger>> messenger) {
    try {
        auto running = work();
        co_await std::move(running);
    } catch (...) {
        reportDeveloperFailure(std::current_exception(), messenger);
    }
}

}  // namespace

void reportDeveloperFailure(const std::exception_ptr& error,
                            const std::shared_ptr<GlobalKey<Messenger>>& messenger) {
    GuardedZone::report(error);
    if (Messenger* m = messenger->current()) {
        m->showSnackBar(QString::fromStdString(describeError(error)));
    }
}

void spawnDeveloperWork(std::function<QCoro::Task<void>()> work,
                        std::shared_ptr<GlobalKey<Messenger>> messenger) {
    spawnGuarded(guarded(std::move(work), std::move(messenger)));
}
