#pragma once

#include <QUrl>

// Whether a URL may carry secrets or data that must not be tampered with: https, or plain http
// to this machine (development builds, tests and local mirrors).
bool isHttpsOrLoopback(const QUrl& url);
