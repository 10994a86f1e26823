#pragma once

#include <string>
#include <string_view>

#include <QtGlobal>

#include "base/provider/provider.h"
#include "base/state/state_notifier.h"

// The lock of the developer page: false until a typed text contains the access code, then true
// for the rest of the run. The code is a build setting; an empty code never matches, so such a
// build opens the page only when the environment configuration says it is unlocked.
class AuthDebugPortalNotifier final : public StateNotifier<bool> {
public:
    AuthDebugPortalNotifier(std::string accessCode, bool unlocked);
    Q_DISABLE_COPY_MOVE(AuthDebugPortalNotifier)

    // Unlocks when the field's text contains the code anywhere; never locks again.
    void onPasswordChanged(std::string_view text);
    void setAuth();

private:
    const std::string m_accessCode;
};

// The access code of this build (the build setting; empty when the build has none), which
// start-up supplies. A container without it has no code.
inline const Provider<std::string> developerAccessCodeProvider{
    "developerAccessCodeProvider", Provider<std::string>::Unimplemented{}};

// The lock of the run, unlocked from the start when the environment configuration says so.
extern const Provider<AuthDebugPortalNotifier> authDebugPortalProvider;
