#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "installed_packages.h"
#include "script_run.h"
#include "support/test_paths.h"

namespace {

const QString sourcePostinst = QStringLiteral(SKARNELIO_PACKAGING_DIR "/debian/postinst");
const QString wantsLink =
    QStringLiteral("/etc/systemd/system/multi-user.target.wants/v2ray.service");

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Any link that starts v2ray's server at boot: systemd's, or a runlevel's of its init script.
QStringList v2rayBootLinks() {
    QStringList links;
    if (QFileInfo(wantsLink).isSymLink()) {
        links << wantsLink;
    }
    for (const QString& level : QDir(QStringLiteral("/etc")).entryList({QStringLiteral("rc?.d")})) {
        const QDir folder(QStringLiteral("/etc/") + level);
        for (const QString& start : folder.entryList({QStringLiteral("S[0-9][0-9]v2ray")},
                                                     QDir::AllEntries | QDir::System)) {
            links << folder.filePath(start);
        }
    }
    return links;
}

// The package of this build tree, made by CPack as `make package` makes it, in a folder of its
// own.
struct BuiltPackage {
    BuiltPackage()
        : build(runProgram(QStringLiteral(SKARNELIO_CPACK_COMMAND),
                           {QStringLiteral("--config"), testBuildPath(u"/CPackConfig.cmake"),
                            QStringLiteral("-B"), folder.path()},
                           QProcessEnvironment::systemEnvironment(), std::chrono::minutes(4))) {
        const QStringList made =
            QDir(folder.path()).entryList({QStringLiteral("skarnelio_*_amd64.deb")});
        if (made.size() == 1) {
            path = folder.filePath(made.front());
        }
    }

    QTemporaryDir folder;
    ScriptOutcome build;
    QString path;
};

// The package carries the postinst of packaging/debian as an executable maintainer script, and no
// script that runs on removal: removing or purging it turns nothing back on.
TEST(PackageTest, CarriesThePostinstAndNoRemovalScript) {
    const BuiltPackage package;
    ASSERT_FALSE(package.path.isEmpty()) << package.build.output.toStdString();
    const ScriptOutcome info =
        runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), package.path});
    ASSERT_EQ(info.exitCode, 0) << info.output.toStdString();
    EXPECT_TRUE(info.output.contains(QRegularExpression(QStringLiteral("\\*\\s+postinst\\s"))))
        << info.output.toStdString();
    for (const char* script : {"preinst", "prerm", "postrm"}) {
        EXPECT_FALSE(info.output.contains(QLatin1String(script))) << info.output.toStdString();
    }
    const QTemporaryDir control;
    const ScriptOutcome extracted = runProgram(
        QStringLiteral("dpkg-deb"), {QStringLiteral("--control"), package.path, control.path()});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.output.toStdString();
    EXPECT_EQ(contents(control.filePath(QStringLiteral("postinst"))), contents(sourcePostinst));

    // Lintian reads the postinst through (its checks of init scripts once broke off on a call of
    // update-rc.d for v2ray's) and finds nothing in it beyond what the override explains.
    const ScriptOutcome lint =
        runProgram(QStringLiteral("lintian"), {package.path},
                   QProcessEnvironment::systemEnvironment(), std::chrono::minutes(4));
    EXPECT_FALSE(lint.output.contains(QStringLiteral("skipping check")))
        << lint.output.toStdString();
    EXPECT_FALSE(lint.output.contains(QStringLiteral("postinst"))) << lint.output.toStdString();
    EXPECT_FALSE(lint.output.contains(QStringLiteral("maintainer-script")))
        << lint.output.toStdString();
}

// Installed for real with dpkg where v2ray's package left its generated server on at boot (as on
// a machine where v2ray came with this package), the installation turns that server off and says
// so; removing and purging the package leave it off. Changes the machine (it installs, and turns
// v2ray's server on at boot for the time of the test): only run where SKARNELIO_TEST_REAL_INSTALL
// is 1, as root, where neither this package is installed nor v2ray's configuration changed.
TEST(PackageTest, InstalledForRealItLeavesV2raysServerOffAndRemovedItTurnsNothingOn) {
    if (qEnvironmentVariable("SKARNELIO_TEST_REAL_INSTALL") != QLatin1String("1") ||
        geteuid() != 0) {
        GTEST_SKIP() << "installs the package: set SKARNELIO_TEST_REAL_INSTALL=1 and run as root";
    }
    if (InstalledPackages::read().isInstalled(QStringLiteral("skarnelio"))) {
        GTEST_SKIP() << "skarnelio is installed here already";
    }
    const BuiltPackage package;
    ASSERT_FALSE(package.path.isEmpty()) << package.build.output.toStdString();
    ASSERT_TRUE(v2rayBootLinks().isEmpty()) << "v2ray's server starts at boot here already: "
                                            << v2rayBootLinks().join(u' ').toStdString();

    // As v2ray's own installation leaves it, in systemd's links and in the runlevels'.
    const ScriptOutcome enabled = runProgram(QStringLiteral("update-rc.d"),
                                             {QStringLiteral("v2ray"), QStringLiteral("enable")});
    struct Restore {
        ~Restore() {
            if (!v2rayBootLinks().isEmpty()) {
                runProgram(QStringLiteral("update-rc.d"),
                           {QStringLiteral("v2ray"), QStringLiteral("disable")});
            }
            if (InstalledPackages::read().isInstalled(QStringLiteral("skarnelio"))) {
                runProgram(QStringLiteral("dpkg"),
                           {QStringLiteral("--purge"), QStringLiteral("skarnelio")});
            }
        }
    } restore;
    ASSERT_EQ(enabled.exitCode, 0) << enabled.output.toStdString();
    ASSERT_FALSE(v2rayBootLinks().isEmpty());

    const ScriptOutcome installed =
        runProgram(QStringLiteral("dpkg"), {QStringLiteral("-i"), package.path});
    ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
    const bool generated = installed.output.contains(QStringLiteral("skarnelio: "));
    if (!generated) {
        GTEST_SKIP() << "v2ray's configuration here is not its generated one, so it stays on:\n"
                     << installed.output.toStdString();
    }
    EXPECT_TRUE(installed.output.contains(QStringLiteral("turned off")))
        << installed.output.toStdString();
    EXPECT_TRUE(InstalledPackages::read().isInstalled(QStringLiteral("skarnelio")));
    EXPECT_EQ(v2rayBootLinks(), QStringList());

    const ScriptOutcome removed = runProgram(
        QStringLiteral("dpkg"), {QStringLiteral("--remove"), QStringLiteral("skarnelio")});
    EXPECT_EQ(removed.exitCode, 0) << removed.output.toStdString();
    EXPECT_EQ(v2rayBootLinks(), QStringList());
    const ScriptOutcome purged = runProgram(
        QStringLiteral("dpkg"), {QStringLiteral("--purge"), QStringLiteral("skarnelio")});
    EXPECT_EQ(purged.exitCode, 0) << purged.output.toStdString();
    EXPECT_EQ(v2rayBootLinks(), QStringList());
    EXPECT_FALSE(InstalledPackages::read().isInstalled(QStringLiteral("skarnelio")));
}

}  // namespace
