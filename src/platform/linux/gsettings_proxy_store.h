#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/gnome_proxy_settings.h"

typedef struct _GSettingsBackend GSettingsBackend;

// The desktop's proxy settings (org.gnome.system.proxy and its child schemas) read and written
// through GIO's GSettings in this process: no program is started, so no value (the password of a
// proxy among them) is ever handed to one on its command line.
//
// The writes of one apply reach the desktop together: they are collected on a delayed GSettings
// that the child schemas share, applied as one change and synced, so that a program reading the
// proxy never meets a mix of the old and the new settings.
class GSettingsProxyStore final {
public:
    // A new reference to the backend the settings live in. Empty: GLib's default, the one every
    // program of the session uses (dconf on GNOME, or what GSETTINGS_BACKEND names).
    using BackendSource = std::function<GSettingsBackend*()>;

    // Nothing when the schema is not installed.
    static std::optional<GSettingsProxyStore> open(
        BackendSource backend = {}, std::string rootSchema = GnomeProxySettings::rootSchema);

    // The values that are set; a key at its default is left out.
    GnomeProxySettings read() const;
    // Sets and resets as the writes say, all together. Keys and child schemas that the installed
    // schema lacks (settings kept under another version of it) are left out. Throws StateError,
    // naming the key and changing nothing, for a value the schema does not take or a key the
    // desktop does not let change.
    void apply(const std::vector<GnomeProxySettings::Write>& writes) const;

private:
    GSettingsProxyStore(BackendSource backend, std::string rootSchema);

    BackendSource m_backend;
    std::string m_rootSchema;
};
