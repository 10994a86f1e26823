/*
 * Points the desktop's proxy at a local port and later puts the user's own settings back. Those
 * settings are kept as text in the preferences, and the presence of that copy marks that there is
 * something to put back. Setting saves the copy before it writes to the desktop; clearing writes
 * the copy back and then removes it. Managers that have set a proxy are also listed in a
 * process-wide registry, from which an exit handler restores the desktop when no clear came first.
 */
#include "platform/linux/gnome_proxy_manager.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "base/errors/errors.h"
#include "base/logging/logger.h"

namespace {

const Logger& gnomeProxyManagerLog() {
    return Logger::get("CustomProxyManager");
}

std::mutex& exitMutex() {
    static std::mutex mutex;
    return mutex;
}

// The pointers are not owned, so a manager has to leave the set before it is destroyed; the
// destructor sees to that.
std::set<GnomeProxyManager*>& setManagers() {
    static std::set<GnomeProxyManager*> managers;
    return managers;
}

}  // namespace

GnomeProxyManager::GnomeProxyManager(std::shared_ptr<SharedPreferencesRepository> preferences,
                                     GSettingsProxyStore::BackendSource backend,
                                     std::string rootSchema)
    : m_preferences(std::move(preferences)),
      m_backend(std::move(backend)),
      m_rootSchema(std::move(rootSchema)) {}

GnomeProxyManager::~GnomeProxyManager() {
    // Only leaves the registry. The desktop is not put back here, and a kept copy stays in the
    // preferences for a later cleanSystemProxy().
    watchExit(false);
}

QCoro::Task<void> GnomeProxyManager::setAsSystemProxy(int port,
                                                      std::optional<Credentials> credentials) {
    auto lock = m_order.lock();
    // The guard lives until the coroutine ends, so setting and clearing on one manager run one
    // after the other.
    const AsyncMutex::Guard guard = co_await std::move(lock);
    const GSettingsProxyStore* desktop = store();
    if (!desktop) {
        throw DesktopProxyUnavailable("the desktop has no proxy setting");
    }
    set(*desktop, port, credentials);
}

QCoro::Task<void> GnomeProxyManager::cleanSystemProxy() {
    auto lock = m_order.lock();
    const AsyncMutex::Guard guard = co_await std::move(lock);
    const std::optional<std::string> keptText = m_preferences->getKeptDesktopProxy();
    // Without a kept copy there is nothing to undo, so a second clear leaves the desktop alone.
    if (!keptText) {
        co_return;
    }
    const GSettingsProxyStore* desktop = store();
    if (!desktop) {
        co_return;
    }
    putBack(*desktop, *keptText);
    watchExit(false);
}

bool GnomeProxyManager::keepsDesktopSettings() const {
    return m_preferences->getKeptDesktopProxy().has_value();
}

const GSettingsProxyStore* GnomeProxyManager::store() {
    // A failed look-up is remembered as well, so the schema is not searched for again and the
    // message is logged once.
    if (!m_lookedUp) {
        m_lookedUp = true;
        m_store = GSettingsProxyStore::open(m_backend, m_rootSchema);
        if (!m_store) {
            gnomeProxyManagerLog().info("The desktop has no proxy setting (the schema " +
                                        m_rootSchema + "); the system proxy is left alone");
        }
    }
    return m_store ? &*m_store : nullptr;
}

void GnomeProxyManager::set(const GSettingsProxyStore& desktop, int port,
                            const std::optional<Credentials>& credentials) {
    const GnomeProxySettings current = desktop.read();
    // A copy that is already kept is the user's own; the desktop now shows ours.
    if (!m_preferences->getKeptDesktopProxy()) {
        // Settings that already point at this port are not taken for the user's own, as putting
        // them back would leave the desktop on the local proxy. With port 2080, a desktop pointing
        // at local port 2080 is kept as having no proxy, while one pointing at 3128 is kept
        // unchanged.
        const GnomeProxySettings own =
            current.pointAtLocalProxy(port) ? current.withoutProxy() : current;
        try {
            // Saved before the desktop is written: when saving fails, the method throws with the
            // desktop still untouched, so the user's settings are not overwritten without a copy.
            m_preferences->setKeptDesktopProxy(own.toText());
        } catch (const AppError& error) {
            throw StateError(std::string("the desktop's own proxy settings could not be kept: ") +
                             error.what());
        }
    }
    desktop.apply(current.changesTo(current.withLocalProxy(port, credentials)));
    m_localPort = port;
    watchExit(true);
}

void GnomeProxyManager::putBack(const GSettingsProxyStore& desktop, const std::string& keptText) {
    std::optional<GnomeProxySettings> kept;
    try {
        kept = GnomeProxySettings::fromText(keptText);
    } catch (const FormatError& error) {
        gnomeProxyManagerLog().warning(
            "The kept proxy settings of the desktop cannot be read; they are dropped", error);
    }
    const GnomeProxySettings current = desktop.read();
    // Without them all that is known is that the desktop pointed at the local proxy: no proxy,
    // then.
    desktop.apply(current.changesTo(kept ? *kept : current.withoutProxy()));
    // Removed only after the desktop was written. If apply() throws, the copy is still there for
    // another attempt.
    m_preferences->removeKeptDesktopProxy();
    m_localPort.reset();
    gnomeProxyManagerLog().info("The desktop's own proxy settings were put back");
}

void GnomeProxyManager::watchExit(bool set) {
    std::lock_guard lock(exitMutex());
    if (!set) {
        // Erasing a manager that is not in the set does nothing, so this also suits one that never
        // set a proxy.
        setManagers().erase(this);
        return;
    }
    setManagers().insert(this);
    // Registered after the set above was made, the handler runs before it is destroyed.
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(putBackAtExit); });
}

void GnomeProxyManager::putBackAtExit() {
    std::vector<GnomeProxyManager*> managers;
    {
        // The list is copied and emptied under the lock, then worked through without it, so the
        // mutex is not held during calls to the desktop and the preferences.
        std::lock_guard lock(exitMutex());
        managers.assign(setManagers().begin(), setManagers().end());
        setManagers().clear();
    }
    for (GnomeProxyManager* manager : managers) {
        try {
            const std::optional<std::string> keptText =
                manager->m_preferences->getKeptDesktopProxy();
            // Reads m_store directly instead of calling store(), so no schema look-up begins while
            // the process exits.
            if (!keptText || !manager->m_store || !manager->m_localPort) {
                continue;
            }
            // Settings that no longer point here were changed by the user since; they are theirs.
            if (manager->m_store->read().pointAtLocalProxy(*manager->m_localPort)) {
                manager->putBack(*manager->m_store, *keptText);
            }
        } catch (...) {
            // Nothing may escape an exit handler; the next start puts the settings back.
        }
    }
}
