/*
 * Runs one press of the start button to its end and turns a failure on storage into a snack bar
 * and a log line; a failure without storage wording is rethrown to whoever awaits the task.
 */
#include "feature/start_button/ui/start_press.h"

#include <exception>
#include <optional>

#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "feature/start_button/start_button_notifier.h"
#include "l10n/storage_failure_message.h"

namespace StartPress {

QCoro::Task<void> run(std::shared_ptr<StartButtonNotifier> notifier, QPointer<QWidget> context,
                      std::function<void()> noServer,
                      std::shared_ptr<GlobalKey<Messenger>> messenger) {
    std::exception_ptr failure;
    try {
        QCoro::Task<void> press = notifier->trigger(context.data(), std::move(noServer));
        co_await std::move(press);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    // Looked up only after the wait, because it can be null by then; with no messenger there are
    // no words, and the failure is rethrown.
    Messenger* shown = messenger->current();
    const std::optional<QString> words =
        shown ? storageFailureMessage(failure, shown->texts()) : std::nullopt;
    if (!words) {
        std::rethrow_exception(failure);
    }
    Logger::get("StartPress").warning("The start failed on storage: " + describeError(failure));
    shown->showSnackBar(*words);
}

}  // namespace StartPress
