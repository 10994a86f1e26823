#include "feature/developer/auth_debug_portal_notifier.h"

AuthDebugPortalNotifier::AuthDebugPortalNotifier(std::string accessCode, bool unlocked)
    : StateNotifier<bool>(unlocked), m_accessCode(std::move(accessCode)) {}

void AuthDebugPortalNotifier::onPasswordChanged(std::string_view text) {
    if (!m_accessCode.empty() && text.find(m_accessCode) != std::string_view::npos) {
        setAuth();
    }
}

void AuthDebugPortalNotifier::setAuth() {
    setState(true);
}
