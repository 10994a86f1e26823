#include <gtest/gtest.h>

#include <map>
#include <string>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/linux/gnome_proxy_manager.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

namespace {

// The desktop's settings in a key file of a private configuration folder, as GLib writes them
// with its keyfile backend: "[system/proxy/http]" groups of "key=value" lines.
class KeyfileDesktop final {
public:
    KeyfileDesktop() {
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }

    std::map<std::string, std::string> group(const std::string& name) const {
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
            } else if (inGroup && line.find('=') != std::string::npos) {
                const auto at = line.find('=');
                values[line.substr(0, at)] = line.substr(at + 1);
            }
        }
        return values;
    }

    static void set(const QString& schema, const QString& key, const QString& value) {
        QProcess::execute(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value});
    }

private:
    QTemporaryDir m_config;
};

TEST(GnomeProxyManager, PointsTheDesktopAtTheLocalHttpPortAndClearsIt) {
    KeyfileDesktop desktop;
    const QString ignored = QStringLiteral("['localhost', 'intranet.example']");
    KeyfileDesktop::set(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("ignore-hosts"),
                        ignored);
    GnomeProxyManager manager;

    runTask(manager.setAsSystemProxy(10811));
    EXPECT_EQ(desktop.group("system/proxy").at("mode"), "'manual'");
    for (const char* kind : {"system/proxy/http", "system/proxy/https"}) {
        const auto values = desktop.group(kind);
        EXPECT_EQ(values.at("host"), "'127.0.0.1'") << kind;
        EXPECT_EQ(values.at("port"), "10811") << kind;
    }

    runTask(manager.cleanSystemProxy());
    EXPECT_EQ(desktop.group("system/proxy").at("mode"), "'none'");
    EXPECT_EQ(desktop.group("system/proxy").at("ignore-hosts"), ignored.toStdString());
}

TEST(GnomeProxyManager, RequestsTakeEffectInTheOrderTheyWereMade) {
    KeyfileDesktop desktop;
    GnomeProxyManager manager;
    auto set = manager.setAsSystemProxy(10811);
    auto clean = manager.cleanSystemProxy();
    runTask(std::move(set));
    runTask(std::move(clean));
    EXPECT_EQ(desktop.group("system/proxy").at("mode"), "'none'");
}

TEST(GnomeProxyManager, WithoutADesktopProxySettingItLogsOnceAndDoesNothing) {
    const struct {
        const char* name;
        QString program;
    } cases[] = {
        {"no program", QStringLiteral("skarnelio-no-such-settings-program")},
        {"no proxy schema", QStringLiteral("/bin/false")},
    };
    for (const auto& c : cases) {
        LogCapture log;
        GnomeProxyManager manager(c.program);
        EXPECT_NO_THROW(runTask(manager.setAsSystemProxy(10811))) << c.name;
        EXPECT_NO_THROW(runTask(manager.cleanSystemProxy())) << c.name;
        EXPECT_EQ(log.matching(LogLevel::Info, "no proxy setting").size(), 1u) << c.name;
    }
}

}  // namespace
