/*
 * Maps a mode of the add-server screen to its label in the given texts.
 */
#include "feature/add_server/server_form_type.h"

#include "l10n/app_localizations.h"

namespace ServerFormTypes {

QString getTitle(ServerFormType type, const AppLocalizations& texts) {
    switch (type) {
        case ServerFormType::url:
            return texts.url();
        case ServerFormType::manual:
            return texts.manual();
        case ServerFormType::qrcode:
            return texts.qrcode();
    }
    // Reached only by a value outside the enum, which gets the url label.
    return texts.url();
}

}  // namespace ServerFormTypes
