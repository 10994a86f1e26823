/*
 * Points GLib's settings at a key file in a temporary folder and lets a test read them in two
 * ways. group() and value() parse the file itself, while set(), get() and proxyListing() run the
 * gsettings program, which inherits the environment set by the constructor. An object must
 * therefore be made before those static calls, or they work on whatever settings the environment
 * names at the time.
 */
#include "support/desktop_keyfile.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>

namespace {

std::string gsettings(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("gsettings"), arguments);
    process.waitForFinished();
    return process.readAllStandardOutput().toStdString();
}

}  // namespace

DesktopKeyfile::DesktopKeyfile() {
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

std::function<GSettingsBackend*()> DesktopKeyfile::backend() const {
    // The path is captured as a copy, so the returned function can outlive this object, though the
    // temporary folder is removed with it.
    return [file = m_config.filePath(QStringLiteral("glib-2.0/settings/keyfile")).toStdString()] {
        return g_keyfile_settings_backend_new(file.c_str(), "/", nullptr);
    };
}

std::map<std::string, std::string> DesktopKeyfile::group(const std::string& name) const {
    QFile file(m_config.filePath(QStringLiteral("glib-2.0/settings/keyfile")));
    std::map<std::string, std::string> values;
    if (!file.open(QIODevice::ReadOnly)) {
        return values;
    }
    bool inGroup = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const std::string line = raw.trimmed().toStdString();
        if (line.starts_with('[')) {
            // Each header line switches the group on or off by an exact match, so the name
            // system/proxy does not take in [system/proxy/http].
            inGroup = line == "[" + name + "]";
        } else if (const auto at = line.find('='); inGroup && at != std::string::npos) {
            // Split at the first equals sign: a='b=c' gives the key a and the value 'b=c'.
            values[line.substr(0, at)] = line.substr(at + 1);
        }
    }
    return values;
}

std::string DesktopKeyfile::value(const std::string& groupName, const std::string& key) const {
    const auto values = group(groupName);
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

bool DesktopKeyfile::set(const QString& schema, const QString& key, const QString& value) {
    return QProcess::execute(QStringLiteral("gsettings"),
                             {QStringLiteral("set"), schema, key, value}) == 0;
}

std::string DesktopKeyfile::get(const QString& schema, const QString& key) {
    std::string value = gsettings({QStringLiteral("get"), schema, key});
    while (!value.empty() && value.back() == '\n') {
        value.pop_back();
    }
    return value;
}

std::string DesktopKeyfile::proxyListing() {
    return gsettings(
        {QStringLiteral("list-recursively"), QStringLiteral("org.gnome.system.proxy")});
}
