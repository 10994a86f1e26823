#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

const QString scripts = QStringLiteral(SKARNELIO_SCRIPTS_DIR);
const QStringList units{QStringLiteral("v2ray.service"),
                        QStringLiteral("shadowsocks-libev.service")};

struct Outcome {
    int exitCode = -1;
    QString output;
};

Outcome run(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(20000)) << program.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

void writeProgram(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A systemctl that keeps the units' states as files of its folder ("enabled-<unit>" or
// "disabled-<unit>" for an installed unit, "active-<unit>" while it runs) and writes every call
// it gets to "calls"; a sudo that runs its command as it is, for a test that is not run as root.
class StubSystem final {
public:
    StubSystem() {
        const QString bin = m_folder.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        writeProgram(bin + QStringLiteral("/systemctl"), QStringLiteral(R"(#!/bin/sh
state='%1'
echo "$*" >> "$state/calls"
case "$1" in
is-active) test -e "$state/active-$3" ;;
is-enabled)
    if [ -e "$state/enabled-$2" ]; then echo enabled
    elif [ -e "$state/disabled-$2" ]; then echo disabled; exit 1
    else echo "Failed to get unit file state for $2: No such file or directory" >&2; exit 1
    fi ;;
disable) mv "$state/enabled-$3" "$state/disabled-$3" ;;
stop) rm -f "$state/active-$2" ;;
*) exit 1 ;;
esac
)")
                                                             .arg(m_folder.path()));
        writeProgram(bin + QStringLiteral("/sudo"), QStringLiteral("#!/bin/sh\nexec \"$@\"\n"));
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("PATH"),
                             bin + QLatin1Char(':') + m_environment.value(QStringLiteral("PATH")));
    }

    void set(const QString& unit, bool enabled, bool active) {
        touch(QString::fromLatin1(enabled ? "enabled-" : "disabled-") + unit);
        if (active) {
            touch(QStringLiteral("active-") + unit);
        }
    }
    bool has(const QString& state) const { return QFile::exists(m_folder.filePath(state)); }
    // The calls that changed something.
    QStringList changes() const {
        QFile file(m_folder.filePath(QStringLiteral("calls")));
        QStringList found;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QString& call : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
                if (call.startsWith(QStringLiteral("disable")) ||
                    call.startsWith(QStringLiteral("stop"))) {
                    found << call;
                }
            }
        }
        return found;
    }
    Outcome disableServices() const {
        return run(scripts + QStringLiteral("/disable-package-services"), {}, m_environment);
    }

private:
    void touch(const QString& name) {
        QFile file(m_folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_folder;
    QProcessEnvironment m_environment;
};

}  // namespace

// Debian's packages enable their servers at boot and start them where systemd runs: afterwards
// neither is enabled nor running, the script says what it did, and a second run changes nothing
// and says nothing.
TEST(PackageServices, TheProxyServersOfThePackagesEndDisabledAndStopped) {
    const struct {
        const char* name;
        bool installed;
        bool enabled;
        bool active;
    } cases[] = {
        {"enabled and running under systemd", true, true, true},
        {"enabled where systemd does not run", true, true, false},
        {"already disabled", true, false, false},
        {"not installed", false, false, false},
    };
    for (const auto& c : cases) {
        StubSystem system;
        if (c.installed) {
            for (const QString& unit : units) {
                system.set(unit, c.enabled, c.active);
            }
        }
        const Outcome first = system.disableServices();
        ASSERT_EQ(first.exitCode, 0) << c.name << first.output.toStdString();
        QStringList expected;
        for (const QString& unit : units) {
            EXPECT_FALSE(system.has(QStringLiteral("enabled-") + unit)) << c.name;
            EXPECT_FALSE(system.has(QStringLiteral("active-") + unit)) << c.name;
            EXPECT_EQ(system.has(QStringLiteral("disabled-") + unit), c.installed) << c.name;
            EXPECT_EQ(first.output.contains(QStringLiteral("stopped ") + unit), c.active) << c.name;
            EXPECT_EQ(first.output.contains(QStringLiteral("disabled ") + unit), c.enabled)
                << c.name;
            if (c.active) {
                expected << QStringLiteral("stop ") + unit;
            }
            if (c.enabled) {
                expected << QStringLiteral("disable --quiet ") + unit;
            }
        }
        EXPECT_EQ(system.changes(), expected) << c.name;

        const Outcome second = system.disableServices();
        EXPECT_EQ(second.exitCode, 0) << c.name;
        EXPECT_EQ(second.output, QString()) << c.name;
        EXPECT_EQ(system.changes(), expected) << c.name;
    }
}

// The policy that install-deps puts in place while it installs refuses the starts of these two
// servers, by either name the maintainer scripts use, and lets every other service be.
TEST(PackageServices, ThePolicyOfTheInstallationRefusesOnlyTheirStarts) {
    const struct {
        const char* service;
        int answer;
    } cases[] = {
        {"v2ray", 101},
        {"v2ray.service", 101},
        {"shadowsocks-libev", 101},
        {"shadowsocks-libev.service", 101},
        {"shadowsocks-libev-server@.service", 0},
        {"cron", 0},
        {"dbus.service", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(scripts + QStringLiteral("/policy-rc.d"),
                      {QString::fromLatin1(c.service), QStringLiteral("start")})
                      .exitCode,
                  c.answer)
            << c.service;
    }
}
