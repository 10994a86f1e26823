/*
 * Sorts an import failure into a user message by throwing it again and letting the handlers match
 * its type, the specific ones before std::exception.
 */
#include "feature/connections/import_failure_message.h"

#include <string_view>

#include "base/errors/errors.h"
#include "feature/connections/link_importer.h"
#include "l10n/app_localizations.h"

QString importFailureMessage(const std::exception_ptr& failure, const AppLocalizations& texts) {
    try {
        // The pointer must hold an exception; rethrowing a null one is undefined behaviour.
        std::rethrow_exception(failure);
    } catch (const DatabaseError& error) {
        return error.isDiskFull() ? texts.noSpaceLeft() : texts.yourVPNIsAlreadyAdded();
    } catch (const DiskFullError&) {
        return texts.noSpaceLeft();
    } catch (const HttpError& error) {
        return error.kind() == HttpError::Kind::ConnectionTimeout ? texts.checkYourInternetAndVpn()
                                                                  : texts.httpUrlUnreachable();
    } catch (const std::exception& error) {
        // Compared by its ending, so text put before the message does not matter.
        if (std::string_view(error.what()).ends_with(LinkImporter::noLinksMessage)) {
            return texts.noValidUrlsFound();
        }
    } catch (...) {
    }
    return texts.yourVpnAddedFailure();
}
