#pragma once

#include <qcoro/qcorotask.h>

#include "base/provider/provider.h"

// The desktop's proxy setting, which the connection points at the core's local HTTP port in proxy
// mode so that the rest of the system uses the connection. Requests take effect in the order they
// were made. Where the desktop has no proxy setting both do nothing.
class CustomProxyManager {
public:
    static constexpr const char* proxyHost = "127.0.0.1";

    virtual ~CustomProxyManager() = default;

    // An HTTP (and HTTPS) proxy at 127.0.0.1 and the port. Throws StateError when the desktop
    // refused the setting.
    virtual QCoro::Task<void> setAsSystemProxy(int port) = 0;
    // No proxy. Throws StateError when the desktop refused the setting.
    virtual QCoro::Task<void> cleanSystemProxy() = 0;
};

// The platform's (PlatformFactory::createProxyManager), set by start-up; tests set a
// RecordingProxyManager.
inline const Provider<CustomProxyManager> customProxyManagerProvider{
    "customProxyManagerProvider", Provider<CustomProxyManager>::Unimplemented{}};
