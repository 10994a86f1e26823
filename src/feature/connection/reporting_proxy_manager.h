#pragma once

#include <memory>
#include <optional>

#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"
#include "core/system/custom_proxy_manager.h"

class AppLocalizations;

// The platform's system proxy, telling the user in the window's snack bar when it could not do
// what was asked: the desktop has no proxy setting, refused ours, or refused the user's own
// settings back. The errors still reach the caller, which logs them. The connection asks again at
// every poll while the desktop's proxy is not set, so a failing setting is told once until a
// setting succeeds or the proxy is cleared.
class ReportingProxyManager final : public CustomProxyManager {
public:
    ReportingProxyManager(std::shared_ptr<CustomProxyManager> platform,
                          std::shared_ptr<GlobalKey<Messenger>> messenger);
    Q_DISABLE_COPY_MOVE(ReportingProxyManager)

    QCoro::Task<void> setAsSystemProxy(int port, std::optional<Credentials> credentials) override;
    QCoro::Task<void> cleanSystemProxy() override;
    bool keepsDesktopSettings() const override;

private:
    void tell(QString (AppLocalizations::*text)() const);

    std::shared_ptr<CustomProxyManager> m_platform;
    std::shared_ptr<GlobalKey<Messenger>> m_messenger;
    bool m_settingFailureTold = false;
};
