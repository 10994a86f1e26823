#include "support/desktop_keyfile.h"

#include <QFile>

DesktopKeyfile::DesktopKeyfile() {
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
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
            inGroup = line == "[" + name + "]";
        } else if (const auto at = line.find('='); inGroup && at != std::string::npos) {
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
