/*
 * Polls the key until a host is attached, looking it up afresh after each sleep because the host
 * can come or go meanwhile.
 */
#include "core/navigation/tell_when_shown.h"

#include "l10n/app_localizations.h"

namespace {

constexpr auto pollInterval = std::chrono::milliseconds(250);
// 240 sleeps of 250 ms make 60 seconds.
constexpr int maxPolls = 240;

}  // namespace

QCoro::Task<void> tellWhenShown(std::shared_ptr<GlobalKey<Messenger>> messenger, Clock& clock,
                                std::function<QString(const AppLocalizations&)> text) {
    for (int poll = 0; poll < maxPolls; ++poll) {
        if (Messenger* host = messenger->current()) {
            host->showSnackBar(text(host->texts()));
            co_return;
        }
        co_await clock.sleepFor(pollInterval);
    }
}
