/*
 * Classifies a stored exception by rethrowing it and catching it by type, once to choose a message
 * and once for a yes or no. The pointer must hold an exception, as rethrowing a null one is
 * undefined.
 */
#include "feature/add_server/import_failure_message.h"

#include "base/errors/errors.h"
#include "feature/add_server/no_links_error.h"
#include "l10n/app_localizations.h"
#include "l10n/storage_failure_message.h"

QString importFailureMessage(const std::exception_ptr& failure, const AppLocalizations& texts) {
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseError& error) {
        // Any other database error leaves the try block and gets its text from
        // storageFailureMessage below.
        if (error.isUniqueConstraint()) {
            return texts.yourVPNIsAlreadyAdded();
        }
    } catch (const HttpError& error) {
        // Asked before the kind, because the switch knows nothing of certificates and would give a
        // more general text.
        if (const std::optional<std::string>& host = error.untrustedHost()) {
            return texts.httpCertificateNotTrusted(QString::fromStdString(*host));
        }
        switch (error.kind()) {
            case HttpError::Kind::ConnectionTimeout:
                return texts.checkYourInternetAndVpn();
            case HttpError::Kind::TooLarge:
                return texts.httpReplyTooLarge();
            default:
                return texts.httpUrlUnreachable();
        }
    } catch (const NoLinksError&) {
        return texts.noValidUrlsFound();
    } catch (const ListWithoutLinksError&) {
        return texts.httpListHasNoServers();
    } catch (...) {
    }
    // Reached by database errors other than a clash and by exception types not listed above.
    return storageFailureMessage(failure, texts).value_or(texts.yourVpnAddedFailure());
}

bool isAlreadyStored(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseError& error) {
        return error.isUniqueConstraint();
    } catch (...) {
        return false;
    }
}
