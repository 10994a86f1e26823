/*
 * Keeps a one-way lock as a boolean state: typed text is searched for the access code and a match
 * sets the state to true. The provider supplies the code, or an empty string when the container
 * has none, and the starting state.
 */
#include "feature/developer/auth_debug_portal_notifier.h"

#include "base/provider/read_if_provided.h"
#include "core/app/config.h"

const Provider<AuthDebugPortalNotifier> authDebugPortalProvider{
    "authDebugPortalProvider", [](ProviderContainer& container) {
        const auto code = readIfProvided(container, developerAccessCodeProvider);
        return std::make_shared<AuthDebugPortalNotifier>(
            code ? *code : std::string(), container.read(configProvider)->debugPortalUnlocked);
    }};

AuthDebugPortalNotifier::AuthDebugPortalNotifier(std::string accessCode, bool unlocked)
    : StateNotifier<bool>(unlocked), m_accessCode(std::move(accessCode)) {}

void AuthDebugPortalNotifier::onPasswordChanged(std::string_view text) {
    // The test for an empty code must stay, because find() reports an empty string as found in any
    // text, which would unlock at the first change.
    if (!m_accessCode.empty() && text.find(m_accessCode) != std::string_view::npos) {
        setAuth();
    }
}

void AuthDebugPortalNotifier::setAuth() {
    setState(true);
}
