#pragma once

#include <chrono>
#include <optional>

#include <QString>
#include <QStringList>

#include "base/async/async_mutex.h"
#include "feature/connection/custom_proxy_manager.h"

// The system proxy of GNOME and the desktops that share its settings (org.gnome.system.proxy),
// written with the gsettings program. Setting writes the HTTP and HTTPS host and port before the
// mode "manual", so the desktop never sees the mode with a stale port; clearing sets the mode
// "none". The hosts to bypass are the user's and stay. Without gsettings or its proxy schema the
// manager logs that once and does nothing.
class GnomeProxyManager final : public CustomProxyManager {
public:
    static constexpr std::chrono::milliseconds commandTimeout{5000};

    explicit GnomeProxyManager(QString program = QStringLiteral("gsettings"));
    Q_DISABLE_COPY_MOVE(GnomeProxyManager)

    QCoro::Task<void> setAsSystemProxy(int port) override;
    QCoro::Task<void> cleanSystemProxy() override;

private:
    QCoro::Task<bool> isAvailable();
    // Runs the program with the arguments, never through a shell; StateError when it fails.
    QCoro::Task<void> runSet(QStringList arguments);
    QCoro::Task<bool> run(QStringList arguments);

    QString m_program;
    std::optional<bool> m_available;
    AsyncMutex m_order;
};
