/*
 * Accepts https for every host, but http only for the literal name localhost or a loopback address
 * such as 127.0.0.1.
 */
#include "core/network/secure_url.h"

#include <QHostAddress>

bool isHttpsOrLoopback(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https")) {
        return true;
    }
    const QString host = url.host();
    return scheme == QStringLiteral("http") &&
           (host == QStringLiteral("localhost") || QHostAddress(host).isLoopback());
}
