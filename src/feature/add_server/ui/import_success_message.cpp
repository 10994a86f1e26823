#include "feature/add_server/ui/import_success_message.h"

#include <set>
#include <string>

#include <QStringList>

#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "platform/core_host/core_features.h"

QString importSuccessMessage(const std::vector<Vpn>& added, const AppLocalizations& texts,
                             const DisplayFormat& format) {
    int refused = 0;
    std::set<std::string> reasons;
    for (const Vpn& vpn : added) {
        if (const auto reason = CoreFeatures::serverRefusal(vpn.config)) {
            ++refused;
            reasons.insert(*reason);
        }
    }
    if (refused == 0) {
        return texts.yourVpnAddedSuccessfully();
    }
    QStringList named;
    for (const std::string& reason : reasons) {
        named << QString::fromStdString(reason);
    }
    return texts.yourVpnAddedSuccessfully() + QLatin1Char('\n') +
           texts.addedServersCoreCannotRun() + QLatin1Char(' ') + format.number(refused) +
           QStringLiteral(" (") + named.join(QStringLiteral("; ")) + QLatin1Char(')');
}
