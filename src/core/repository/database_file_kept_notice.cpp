/*
 * Leaves the waiting to tellWhenShown and hands it a callback that builds the localized text from
 * its own copy of the file name.
 */
#include "core/repository/database_file_kept_notice.h"

#include "core/navigation/tell_when_shown.h"
#include "l10n/app_localizations.h"

QCoro::Task<void> tellDatabaseFileKept(std::shared_ptr<GlobalKey<Messenger>> messenger,
                                       Clock& clock, QString keptFileName) {
    auto telling =
        tellWhenShown(std::move(messenger), clock, [keptFileName](const AppLocalizations& texts) {
            return texts.databaseFileKept(keptFileName);
        });
    co_await std::move(telling);
}
