/*
 * Hands an address to the desktop and returns Qt's answer.
 */
#include "view/links/desktop_url_opener.h"

#include <QDesktopServices>

bool DesktopUrlOpener::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}
