#include "feature/add_server/import_failure_message.h"

#include "base/errors/errors.h"
#include "feature/add_server/no_links_error.h"
#include "l10n/app_localizations.h"

QString importFailureMessage(const std::exception_ptr& failure, const AppLocalizations& texts) {
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseError& error) {
        if (error.isDiskFull()) {
            return texts.noSpaceLeft();
        }
        if (error.isUniqueConstraint()) {
            return texts.yourVPNIsAlreadyAdded();
        }
    } catch (const DiskFullError&) {
        return texts.noSpaceLeft();
    } catch (const HttpError& error) {
        return error.kind() == HttpError::Kind::ConnectionTimeout ? texts.checkYourInternetAndVpn()
                                                                  : texts.httpUrlUnreachable();
    } catch (const NoLinksError&) {
        return texts.noValidUrlsFound();
    } catch (...) {
    }
    return texts.yourVpnAddedFailure();
}
