#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/system/custom_proxy_manager.h"

// The desktop's proxy settings (org.gnome.system.proxy and its http, https, ftp and socks
// schemas) that are set, each value as its GVariant text, which GLib reads back unchanged, so the
// settings are put back exactly as they were. A key that is not set is at its default.
class GnomeProxySettings final {
public:
    static constexpr const char* rootSchema = "org.gnome.system.proxy";

    // A value to set, or no value: the key goes back to its default.
    struct Write {
        std::string schema;
        std::string key;
        std::optional<std::string> value;
        bool operator==(const Write&) const = default;
    };

    GnomeProxySettings() = default;

    // The kept form (toText). FormatError when it is not.
    static GnomeProxySettings fromText(std::string_view text);
    // A JSON object of schema objects, each key with its value's text.
    std::string toText() const;

    // These settings pointing the desktop at the local HTTP proxy at 127.0.0.1 and the port: the
    // mode "manual", the same proxy for every protocol, and no FTP or SOCKS proxy of the user's
    // beside it. GNOME has user-name and password keys for the HTTP proxy only; with credentials
    // the HTTPS entry is left empty, so that HTTPS goes through the HTTP entry with them instead of
    // meeting the proxy without them.
    GnomeProxySettings withLocalProxy(
        int port, const std::optional<CustomProxyManager::Credentials>& credentials) const;

    // Whether these settings point the desktop at the local HTTP proxy on this port. Nobody else
    // can listen there while the local proxy does: such settings were left by a run that could not
    // put the desktop's own back.
    bool pointAtLocalProxy(int port) const;
    // These settings with no proxy at all (the mode "none").
    GnomeProxySettings withoutProxy() const;

    // The writes that turn these settings into `target`: each value that differs, and a reset
    // for each key set here that `target` leaves at its default.
    std::vector<Write> changesTo(const GnomeProxySettings& target) const;

    std::optional<std::string> value(const std::string& schema, const std::string& key) const;
    bool empty() const { return m_values.empty(); }
    void set(const std::string& schema, const std::string& key, std::string value);
    bool operator==(const GnomeProxySettings&) const = default;

private:
    std::map<std::pair<std::string, std::string>, std::string> m_values;
};

// A text as a GVariant string literal: quoted, with quotes, backslashes and control characters
// escaped, so that a user name or password of any characters is read back as it is.
std::string gvariantString(std::string_view text);
