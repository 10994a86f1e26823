#pragma once

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "base/errors/errors.h"
#include "base/provider/provider.h"

// The desktop has no proxy setting that the manager can change; nothing was changed.
class DesktopProxyUnavailable final : public StateError {
public:
    using StateError::StateError;
    std::string_view kindName() const noexcept override { return "DesktopProxyUnavailable"; }
};

// The desktop's proxy setting, which the connection points at the core's local HTTP port in proxy
// mode so that the rest of the system uses the connection. Requests take effect in the order they
// were made.
//
// The desktop is the user's: before the first change the manager keeps the desktop's own settings
// in the preference store, and clearing puts exactly those back. While the desktop points at the
// local proxy a later setting (another port, a second connect) keeps the copy it has, so the copy
// is always the user's own; it survives a run that was killed, and start-up puts it back then.
class CustomProxyManager {
public:
    static constexpr const char* proxyHost = "127.0.0.1";

    // What the local proxy asks for when it shares the connection with a user name.
    struct Credentials {
        std::string user;
        std::string password;
        bool operator==(const Credentials&) const = default;
    };

    virtual ~CustomProxyManager() = default;

    // An HTTP proxy at 127.0.0.1 and the port, with the credentials where given. Throws
    // DesktopProxyUnavailable where the desktop has no proxy setting, StateError when the
    // desktop refused the setting or its own settings could not be kept (then nothing changed).
    virtual QCoro::Task<void> setAsSystemProxy(int port,
                                               std::optional<Credentials> credentials) = 0;
    // Puts the desktop's own settings back; changes nothing when none are kept. Throws
    // StateError when the desktop refused them; the kept settings then stay for another try.
    virtual QCoro::Task<void> cleanSystemProxy() = 0;
    // Whether settings of the desktop's own are kept, waiting to be put back: the desktop points
    // at the local proxy, or did when the run that set it ended.
    virtual bool keepsDesktopSettings() const = 0;
};

// The platform's (PlatformFactory::createProxyManager) behind a ReportingProxyManager, set by
// start-up; tests set a RecordingProxyManager.
inline const Provider<CustomProxyManager> customProxyManagerProvider{
    "customProxyManagerProvider", Provider<CustomProxyManager>::Unimplemented{}};
