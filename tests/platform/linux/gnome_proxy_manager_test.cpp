#include <gtest/gtest.h>

#include <string>

#include <QProcess>

#include "platform/linux/gnome_proxy_manager.h"
#include "support/desktop_keyfile.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

namespace {

void setDesktopValue(const QString& schema, const QString& key, const QString& value) {
    QProcess::execute(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value});
}

TEST(GnomeProxyManager, PointsTheDesktopAtTheLocalHttpPortAndClearsIt) {
    DesktopKeyfile desktop;
    const QString ignored = QStringLiteral("['localhost', 'intranet.example']");
    setDesktopValue(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("ignore-hosts"),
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
    DesktopKeyfile desktop;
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
