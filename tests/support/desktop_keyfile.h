#pragma once

#include <map>
#include <string>

#include <QTemporaryDir>

// The desktop's settings (GSettings) kept in a key file of a private configuration folder, as
// GLib's keyfile backend writes them: "[system/proxy/http]" groups of "key=value" lines. Made, it
// points GSETTINGS_BACKEND and XDG_CONFIG_HOME of this process, and of the programs it starts,
// there.
class DesktopKeyfile final {
public:
    DesktopKeyfile();
    DesktopKeyfile(const DesktopKeyfile&) = delete;
    DesktopKeyfile& operator=(const DesktopKeyfile&) = delete;

    // The values of one group as written ("'manual'", "10811"); empty before anything is stored.
    std::map<std::string, std::string> group(const std::string& name) const;
    // One value; the empty text when it is not stored.
    std::string value(const std::string& group, const std::string& key) const;

private:
    QTemporaryDir m_config;
};
