#pragma once

#include <functional>
#include <map>
#include <string>

#include <QString>
#include <QTemporaryDir>

// The desktop's settings (GSettings) kept in a key file of a private configuration folder, as
// GLib's keyfile backend writes them: "[system/proxy/http]" groups of "key=value" lines. Made, it
// points GSETTINGS_BACKEND and XDG_CONFIG_HOME of this process, and of the programs it starts,
// there.
typedef struct _GSettingsBackend GSettingsBackend;

class DesktopKeyfile final {
public:
    DesktopKeyfile();
    DesktopKeyfile(const DesktopKeyfile&) = delete;
    DesktopKeyfile& operator=(const DesktopKeyfile&) = delete;

    // The configuration folder that GSETTINGS_BACKEND and XDG_CONFIG_HOME point at; another test
    // process that points its own there shares this desktop.
    QString folder() const { return m_config.path(); }
    // For the code under test: a new GSettings backend on the key file at each call. GLib's
    // default backend of the process stays on the folder it first met and sees the file's changes
    // by other processes only once its file monitor reports them; a backend made for the moment
    // reads the file as it is.
    std::function<GSettingsBackend*()> backend() const;

    // The values of one group as written ("'manual'", "10811"); empty before anything is stored.
    std::map<std::string, std::string> group(const std::string& name) const;
    // One value; the empty text when it is not stored.
    std::string value(const std::string& group, const std::string& key) const;

    // Through the gsettings program, as the desktop's programs see them: set gives whether it
    // took the value (GVariant text, "'auto'"), get gives the value's text, proxyListing every
    // proxy setting (org.gnome.system.proxy and its child schemas), one "schema key value" a line.
    static bool set(const QString& schema, const QString& key, const QString& value);
    static std::string get(const QString& schema, const QString& key);
    static std::string proxyListing();

private:
    QTemporaryDir m_config;
};
