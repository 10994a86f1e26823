#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <set>
#include <string>
#include <vector>

#include "installed_packages.h"
#include "script_run.h"

namespace {

const QString scripts = QStringLiteral(SKARNELIO_SCRIPTS_DIR);
const QStringList units{QStringLiteral("v2ray.service"),
                        QStringLiteral("shadowsocks-libev.service")};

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
    ScriptOutcome disableServices() const {
        return runProgram(scripts + QStringLiteral("/disable-package-services"), {}, m_environment);
    }

private:
    void touch(const QString& name) {
        QFile file(m_folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_folder;
    QProcessEnvironment m_environment;
};

// Packages whose boot services are the system's, not the set-up's: debootstrap puts those of
// priority required and important on every Debian system, and these come with every desktop.
const std::set<QString> systemPackages = {
    // The system's message bus and its socket, which the desktop settings' session bus (dconf)
    // brings where a machine lacks them.
    QStringLiteral("dbus"),
    QStringLiteral("dbus-system-bus-common"),
    // Its boot script makes the X servers' socket folders and starts nothing.
    QStringLiteral("x11-common"),
};

bool belongsToTheSystem(const InstalledPackages& installed, const QString& package) {
    const QString priority = installed.priority(package);
    return priority == QLatin1String("required") || priority == QLatin1String("important") ||
           systemPackages.contains(package);
}

struct SetUpPackages {
    QStringList listed;
    std::vector<InstalledPackages::BootService> bootServices;
};

// What install-deps installs and, as dpkg's database has it after a run, every package that came
// with those: the boot services of all that are not the system's.
SetUpPackages setUpPackages() {
    const ScriptOutcome listing =
        runProgram(scripts + QStringLiteral("/install-deps"), {QStringLiteral("--list")});
    EXPECT_EQ(listing.exitCode, 0) << listing.output.toStdString();
    SetUpPackages setUp;
    setUp.listed = listing.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const InstalledPackages installed = InstalledPackages::read();
    for (const QString& package : setUp.listed) {
        EXPECT_TRUE(installed.isInstalled(package))
            << package.toStdString() << " is not installed: run scripts/install-deps first";
    }
    std::set<QString> brought;
    for (const QString& package : installed.withDependencies(setUp.listed)) {
        if (!belongsToTheSystem(installed, package)) {
            brought.insert(package);
        }
    }
    setUp.bootServices = installed.bootServices(brought);
    return setUp;
}

std::string describe(const InstalledPackages::BootService& service) {
    return (service.package + QStringLiteral(" starts ") + service.file +
            QStringLiteral(" at boot (scripts/disable-package-services and scripts/policy-rc.d "
                           "turn it off, or install-deps installs no package that brings it)"))
        .toStdString();
}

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
        const ScriptOutcome first = system.disableServices();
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

        const ScriptOutcome second = system.disableServices();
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
        EXPECT_EQ(runProgram(scripts + QStringLiteral("/policy-rc.d"),
                             {QString::fromLatin1(c.service), QStringLiteral("start")})
                      .exitCode,
                  c.answer)
            << c.service;
    }
}

// Every service that the set-up's packages, or any package they bring, would start at boot ends
// disabled and stopped by disable-package-services, and the policy of the installation refuses its
// start: a package added to install-deps that brings a daemon fails here until both scripts turn
// it off. Tor's package, which brought a Tor client running at every boot for two range files,
// stays out.
TEST(PackageServices, NoPackageOfTheSetUpLeavesAServiceToStartAtBoot) {
    const SetUpPackages setUp = setUpPackages();
    ASSERT_TRUE(setUp.listed.contains(QStringLiteral("v2ray")))
        << setUp.listed.join(u' ').toStdString();
    for (const char* tor : {"tor", "tor-geoipdb"}) {
        EXPECT_FALSE(setUp.listed.contains(QLatin1String(tor))) << tor;
    }
    // v2ray's own at least: the database was read.
    ASSERT_FALSE(setUp.bootServices.empty());

    // Enabled and started where systemd runs; disabled, they start neither there nor through their
    // init scripts' links elsewhere.
    StubSystem system;
    for (const auto& service : setUp.bootServices) {
        system.set(service.unit, true, true);
    }
    const ScriptOutcome outcome = system.disableServices();
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
    for (const auto& service : setUp.bootServices) {
        EXPECT_FALSE(system.has(QStringLiteral("enabled-") + service.unit)) << describe(service);
        EXPECT_FALSE(system.has(QStringLiteral("active-") + service.unit)) << describe(service);
    }
    for (const auto& service : setUp.bootServices) {
        const QString name = service.script.isEmpty() ? service.unit : service.script;
        EXPECT_EQ(
            runProgram(scripts + QStringLiteral("/policy-rc.d"), {name, QStringLiteral("start")})
                .exitCode,
            101)
            << describe(service);
    }
}

// On the machine after install-deps: no link of the boot, systemd's or an init's runlevel, leads to
// a service of the set-up's packages.
TEST(PackageServices, AfterTheSetUpNoBootLinkLeadsToItsPackagesServices) {
    const SetUpPackages setUp = setUpPackages();
    const QDir units(QStringLiteral("/etc/systemd/system"));
    const QStringList targets =
        units.entryList({QStringLiteral("*.wants"), QStringLiteral("*.requires")}, QDir::Dirs);
    const QDir etc(QStringLiteral("/etc"));
    const QStringList runlevels = etc.entryList({QStringLiteral("rc?.d")}, QDir::Dirs);
    for (const auto& service : setUp.bootServices) {
        for (const QString& target : targets) {
            const QFileInfo link(units.filePath(target + QLatin1Char('/') + service.unit));
            EXPECT_FALSE(link.exists() || link.isSymLink())
                << describe(service) << ", linked from " << target.toStdString();
        }
        if (service.script.isEmpty()) {
            continue;
        }
        for (const QString& runlevel : runlevels) {
            const QStringList starts =
                QDir(etc.filePath(runlevel))
                    .entryList({QStringLiteral("S[0-9][0-9]") + service.script},
                               QDir::AllEntries | QDir::System);
            EXPECT_TRUE(starts.isEmpty())
                << describe(service) << ", linked from /etc/" << runlevel.toStdString();
        }
    }
}
