#include "core/repository/database_file_kept_notice.h"

#include "l10n/app_localizations.h"

namespace {

constexpr auto pollInterval = std::chrono::milliseconds(250);
constexpr int maxPolls = 240;

}  // namespace

QCoro::Task<void> tellDatabaseFileKept(std::shared_ptr<GlobalKey<Messenger>> messenger,
                                       Clock& clock, QString keptFileName) {
    for (int poll = 0; poll < maxPolls; ++poll) {
        if (Messenger* host = messenger->current()) {
            host->showSnackBar(host->texts().databaseFileKept(keptFileName));
            co_return;
        }
        co_await clock.sleepFor(pollInterval);
    }
}
