/*
 * Builds the texts that tell the user how an import or a subscription update went.
 * ImportSuccess::of() gathers the numbers without needing any texts, and message() later puts them
 * into words. Both kinds of message end with the same link lines from countedLinks(), which leaves
 * out the refusals when there are none.
 */
#include "feature/add_server/ui/import_success_message.h"

#include <QStringList>

#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/view/interface_language.h"
#include "platform/core_host/core_features.h"

namespace {

// "Label 3 (first reason; second reason)", on a line of its own.
QString countedLine(const QString& label, const QString& count, const QStringList& reasons) {
    return QLatin1Char('\n') + label + QLatin1Char(' ') + count + QStringLiteral(" (") +
           reasons.join(QStringLiteral("; ")) + QLatin1Char(')');
}

}  // namespace

ImportSuccess ImportSuccess::of(const std::vector<Vpn>& added, const RefusedLinks& notAdded) {
    ImportSuccess success{.links = {.added = added.size(), .notAdded = notAdded}};
    for (const Vpn& vpn : added) {
        // A refusal is an optional reason; a server without one is counted only among the added.
        if (const auto reason = CoreFeatures::serverRefusal(vpn.config)) {
            ++success.coreRefused;
            // The set drops repeated reasons while the counter does not: three refused servers,
            // two of them for the same reason, give a count of 3 and two reasons.
            success.coreReasons.insert(*reason);
        }
    }
    return success;
}

QString ImportSuccess::message(const AppLocalizations& texts, const DisplayFormat& format) const {
    QString text = texts.yourVpnAddedSuccessfully();
    if (coreRefused > 0) {
        QStringList named;
        // The set iterates in sorted order, so the reasons do not depend on the order of the
        // servers.
        for (const std::string& reason : coreReasons) {
            named << QString::fromStdString(reason);
        }
        text += countedLine(texts.addedServersCoreCannotRun(), format.number(coreRefused), named);
    }
    return text + countedLinks(links, texts, format);
}

QString countedLinks(const ImportCounts& counts, const AppLocalizations& texts,
                     const DisplayFormat& format) {
    QString text = QLatin1Char('\n') + texts.linksAdded() + QLatin1Char(' ') +
                   format.number(static_cast<double>(counts.added));
    const RefusedLinks& notAdded = counts.notAdded;
    if (notAdded.total() == 0) {
        return text;
    }
    QStringList why;
    // The array fixes the order in which reasons appear, whatever their counts.
    const std::pair<std::size_t, QString> reasons[] = {
        {notAdded.tooLong, texts.linkTooLong()},
        {notAdded.notValid, texts.linkNotValid()},
        {notAdded.alreadyAdded, texts.linkAlreadyAdded()},
        {notAdded.notStored, texts.linkNotStored()}};
    for (const auto& [count, reason] : reasons) {
        // Reasons with a zero count are left out, so the brackets name just what happened.
        if (count > 0) {
            why << format.number(static_cast<double>(count)) + QLatin1Char(' ') + reason;
        }
    }
    return text + countedLine(texts.linksNotAdded(),
                              format.number(static_cast<double>(notAdded.total())), why);
}

QString updateMessage(const ImportCounts& counts, const AppLocalizations& texts) {
    return texts.subscriptionUpdated() + countedLinks(counts, texts, InterfaceLanguage::format());
}
