/*
 * Filters a link before it reaches the desktop: the text is trimmed, parsed strictly and matched
 * against the permitted schemes, and only then given to the opener. A false result covers empty,
 * refused and failed links alike; the last two also leave a warning.
 */
#include "core/services/external_link.h"

#include <QUrl>

#include "base/logging/logger.h"
#include "core/services/url_opener.h"

namespace ExternalLink {

bool open(UrlOpener& opener, const QString& link, Mail mail) {
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty()) {
        return false;
    }
    const Logger& logger = Logger::get("ExternalLink");
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
                     !url.host().isEmpty();
    const bool mailTo = mail == Mail::allowed && scheme == QStringLiteral("mailto");
    if (!url.isValid() || (!web && !mailTo)) {
        // The scheme alone: the rest of the address may carry anything.
        logger.warning("refused to open a link of scheme \"" + scheme.toStdString() + "\"");
        return false;
    }
    if (!opener.open(url)) {
        logger.warning("could not open a link of scheme \"" + scheme.toStdString() + "\"");
        return false;
    }
    return true;
}

}  // namespace ExternalLink
