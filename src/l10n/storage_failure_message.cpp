/*
 * Chooses the message by the type of the exception; the overload for an exception_ptr unpacks it
 * and hands it to the other.
 */
#include "l10n/storage_failure_message.h"

#include "base/errors/errors.h"
#include "l10n/app_localizations.h"

std::optional<QString> storageFailureMessage(const std::exception& failure,
                                             const AppLocalizations& texts) {
    // Asked before the DatabaseError test, because a full disk can also be reported by the
    // database and would then get the general message.
    if (isDiskFull(failure)) {
        return texts.noSpaceLeft();
    }
    if (dynamic_cast<const DatabaseError*>(&failure) != nullptr) {
        return texts.databaseWriteFailed();
    }
    return std::nullopt;
}

std::optional<QString> storageFailureMessage(const std::exception_ptr& failure,
                                             const AppLocalizations& texts) {
    if (!failure) {
        return std::nullopt;
    }
    // Rethrowing is the way to reach the object behind an exception_ptr. Whatever does not derive
    // from std::exception gives no message.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return storageFailureMessage(error, texts);
    } catch (...) {
        return std::nullopt;
    }
}
