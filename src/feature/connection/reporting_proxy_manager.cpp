/*
 * Passes each request to the platform's manager, shows a message when it throws, and throws the
 * same error again. One flag keeps repeated setting failures quiet.
 */
#include "feature/connection/reporting_proxy_manager.h"

#include <exception>
#include <utility>

#include "l10n/app_localizations.h"

ReportingProxyManager::ReportingProxyManager(std::shared_ptr<CustomProxyManager> platform,
                                             std::shared_ptr<GlobalKey<Messenger>> messenger)
    : m_platform(std::move(platform)), m_messenger(std::move(messenger)) {}

QCoro::Task<void> ReportingProxyManager::setAsSystemProxy(int port,
                                                          std::optional<Credentials> credentials) {
    std::exception_ptr failure;
    try {
        auto setting = m_platform->setAsSystemProxy(port, std::move(credentials));
        co_await std::move(setting);
        m_settingFailureTold = false;
        co_return;
    } catch (const DesktopProxyUnavailable&) {
        failure = std::current_exception();
        if (!m_settingFailureTold) {
            tell(&AppLocalizations::desktopProxyUnavailable);
        }
    } catch (const std::exception&) {
        failure = std::current_exception();
        if (!m_settingFailureTold) {
            tell(&AppLocalizations::desktopProxyNotSet);
        }
    }
    // Both handlers lead here and share the flag: an unavailable proxy followed by a refusal shows
    // only the first message.
    m_settingFailureTold = true;
    std::rethrow_exception(failure);
}

QCoro::Task<void> ReportingProxyManager::cleanSystemProxy() {
    // Lowered before the attempt, so even a failed clearing lets the next setting failure be told.
    // Failed clearings themselves are not held back by the flag.
    m_settingFailureTold = false;
    std::exception_ptr failure;
    try {
        auto cleaning = m_platform->cleanSystemProxy();
        co_await std::move(cleaning);
        co_return;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    tell(&AppLocalizations::desktopProxyNotRestored);
    std::rethrow_exception(failure);
}

bool ReportingProxyManager::keepsDesktopSettings() const {
    return m_platform->keepsDesktopSettings();
}

void ReportingProxyManager::tell(QString (AppLocalizations::*text)() const) {
    // Without a current messenger nothing is shown, yet a setting failure still counts as told.
    if (Messenger* host = m_messenger->current()) {
        host->showSnackBar((host->texts().*text)());
    }
}
