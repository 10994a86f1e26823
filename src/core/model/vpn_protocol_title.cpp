/*
 * Turns a protocol into its title for the interface.
 */
#include "core/model/vpn_protocol.h"
#include "l10n/app_localizations.h"

namespace VPNProtocols {

QString getTitle(VPNProtocol protocol, const AppLocalizations& texts) {
    if (protocol == VPNProtocol::none) {
        return texts.chooseProtocol();
    }
    const auto name = enumName(protocol);
    // The length is passed along because a string_view does not promise a terminating null.
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace VPNProtocols
