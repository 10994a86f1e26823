#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/async/async_mutex.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/system/custom_proxy_manager.h"
#include "platform/linux/gnome_proxy_settings.h"
#include "platform/linux/gsettings_proxy_store.h"

// The system proxy of GNOME and the desktops that share its settings (org.gnome.system.proxy),
// read and written through GSettings in this process (GSettingsProxyStore): the user name and
// password of the local proxy never reach a command line.
//
// Setting reads the desktop's proxy settings that are set; the first time, it keeps them (sealed:
// they may hold the password of the user's own proxy) in the preference store before it changes
// anything, and then applies what differs as one change. Clearing puts the kept settings back the
// same way, a key the user had not set going back to its default, and then forgets them. Settings
// that already point at the local proxy's port while nothing is kept were left by a run that kept
// nothing (nobody else can listen there); no proxy is kept for them. With credentials the
// desktop's HTTP proxy carries the user name and password in GNOME's own keys, which keep them as
// plain text in the desktop's settings, as every program that reads them expects. Without the
// proxy schema the manager logs that once; setting then throws DesktopProxyUnavailable.
//
// While the desktop points at the local proxy, the end of the process by exit() (the way Qt ends
// the run when the X server goes, at a logout) or by the return from main puts the kept settings
// back first, synchronously, when the desktop still points at this manager's port. A manager that
// goes while set leaves them to the next start, as a run that was killed does.
class GnomeProxyManager final : public CustomProxyManager {
public:
    explicit GnomeProxyManager(std::shared_ptr<SharedPreferencesRepository> preferences,
                               GSettingsProxyStore::BackendSource backend = {},
                               std::string rootSchema = GnomeProxySettings::rootSchema);
    ~GnomeProxyManager() override;
    Q_DISABLE_COPY_MOVE(GnomeProxyManager)

    QCoro::Task<void> setAsSystemProxy(int port, std::optional<Credentials> credentials) override;
    QCoro::Task<void> cleanSystemProxy() override;
    bool keepsDesktopSettings() const override;

private:
    const GSettingsProxyStore* store();
    // StateError when the desktop's settings cannot be kept or changed.
    void set(const GSettingsProxyStore& store, int port,
             const std::optional<Credentials>& credentials);
    void putBack(const GSettingsProxyStore& store, const std::string& keptText);
    // While set, the manager is one of those that the exit handler puts back.
    void watchExit(bool set);
    static void putBackAtExit();

    std::shared_ptr<SharedPreferencesRepository> m_preferences;
    GSettingsProxyStore::BackendSource m_backend;
    std::string m_rootSchema;
    bool m_lookedUp = false;
    std::optional<GSettingsProxyStore> m_store;
    // The port the desktop was pointed at, until it is put back.
    std::optional<int> m_localPort;
    AsyncMutex m_order;
};
