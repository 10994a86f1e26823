#include "feature/add_server/ui/import_success_message.h"

#include <QStringList>

#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "platform/core_host/core_features.h"

ImportSuccess ImportSuccess::of(const std::vector<Vpn>& added, const RefusedLinks& notAdded) {
    ImportSuccess success{.notAdded = notAdded};
    for (const Vpn& vpn : added) {
        if (const auto reason = CoreFeatures::serverRefusal(vpn.config)) {
            ++success.coreRefused;
            success.coreReasons.insert(*reason);
        }
    }
    return success;
}

QString ImportSuccess::message(const AppLocalizations& texts, const DisplayFormat& format) const {
    QString text = texts.yourVpnAddedSuccessfully();
    if (coreRefused > 0) {
        QStringList named;
        for (const std::string& reason : coreReasons) {
            named << QString::fromStdString(reason);
        }
        text += QLatin1Char('\n') + texts.addedServersCoreCannotRun() + QLatin1Char(' ') +
                format.number(coreRefused) + QStringLiteral(" (") +
                named.join(QStringLiteral("; ")) + QLatin1Char(')');
    }
    if (notAdded.total() > 0) {
        QStringList why;
        const std::pair<std::size_t, QString> reasons[] = {
            {notAdded.tooLong, texts.linkTooLong()},
            {notAdded.notValid, texts.linkNotValid()},
            {notAdded.alreadyAdded, texts.linkAlreadyAdded()},
            {notAdded.notStored, texts.linkNotStored()}};
        for (const auto& [count, reason] : reasons) {
            if (count > 0) {
                why << format.number(static_cast<double>(count)) + QLatin1Char(' ') + reason;
            }
        }
        text += QLatin1Char('\n') + texts.linksNotAdded() + QLatin1Char(' ') +
                format.number(static_cast<double>(notAdded.total())) + QStringLiteral(" (") +
                why.join(QStringLiteral("; ")) + QLatin1Char(')');
    }
    return text;
}
