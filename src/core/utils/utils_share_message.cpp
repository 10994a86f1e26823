/*
 * Puts the link between the two localised parts, reading it as UTF-8 by its length, without
 * needing a terminating null.
 */
#include "core/utils/utils.h"
#include "l10n/app_localizations.h"

QString Utils::generateShareMessage(std::string_view link, const AppLocalizations& texts) {
    return texts.shareMessagePart1() +
           QString::fromUtf8(link.data(), static_cast<qsizetype>(link.size())) +
           texts.shareMessagePart2();
}
