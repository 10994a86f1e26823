#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "base/async/async_mutex.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/system/custom_proxy_manager.h"
#include "platform/linux/gnome_proxy_settings.h"

// The system proxy of GNOME and the desktops that share its settings (org.gnome.system.proxy),
// read and written with the gsettings program, never through a shell.
//
// Setting reads every proxy setting of the desktop; the first time, it keeps them (sealed: they
// may hold the password of the user's own proxy) in the preference store before it changes
// anything, and then writes only the values that differ, the mode last. Clearing writes the kept
// settings back the same way and then forgets them. Settings that already point at the local
// proxy's port while nothing is kept were left by a run that kept nothing (nobody else can listen
// there); no proxy is kept for them. With credentials the desktop's HTTP proxy
// carries the user name and password in GNOME's own keys, which keep them as plain text in the
// desktop's settings, as every program that reads them expects. Without gsettings or its proxy
// schema the manager logs that once; setting then throws DesktopProxyUnavailable.
class GnomeProxyManager final : public CustomProxyManager {
public:
    static constexpr std::chrono::milliseconds commandTimeout{5000};

    explicit GnomeProxyManager(std::shared_ptr<SharedPreferencesRepository> preferences,
                               QString program = QStringLiteral("gsettings"));
    Q_DISABLE_COPY_MOVE(GnomeProxyManager)

    QCoro::Task<void> setAsSystemProxy(int port, std::optional<Credentials> credentials) override;
    QCoro::Task<void> cleanSystemProxy() override;
    bool keepsDesktopSettings() const override;

private:
    struct Outcome {
        bool done = false;
        QByteArray output;
    };

    QCoro::Task<bool> isAvailable();
    // StateError when the desktop's settings cannot be read.
    QCoro::Task<GnomeProxySettings> readSettings();
    QCoro::Task<void> writeChanges(GnomeProxySettings from, GnomeProxySettings to);
    QCoro::Task<Outcome> run(QStringList arguments);

    std::shared_ptr<SharedPreferencesRepository> m_preferences;
    QString m_program;
    std::optional<bool> m_available;
    AsyncMutex m_order;
};
