/*
 * Checks against the real file system where the device id is read from and where the application's
 * folders end up. The tests prepare a temporary folder or an XDG variable, ask the class under
 * test for its answer, and compare that with what is on disk. They rely on the XDG variables of
 * the test run pointing at fresh, writable folders, and the log folder cases also use
 * ~/.local/state. Environment variables belong to the whole process, so the test that changes one
 * puts it back for those that follow.
 */
#include <optional>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "base/errors/errors.h"
#include "platform/linux/linux_device_identifier.h"
#include "platform/linux/standard_application_folders.h"
#include "platform/platform_factory.h"
#include "support/event_loop.h"
#include "support/file_mode.h"

namespace {

TEST(LinuxDeviceIdentifierTest, ReadsTheMachineIdFile) {
    struct Case {
        const char* what;
        std::optional<QByteArray> content;  // nothing: no file
        std::optional<std::string> id;
    };
    // The id is the first line without its line end: "abc\nsecond\n" gives "abc". A file with
    // nothing but white space counts as having no id, just as an absent one does, and not as an
    // empty id.
    const Case cases[] = {
        {"systemd form", QByteArray("4c4c4544004b4e10804cb4c04f4a3732\n"),
         "4c4c4544004b4e10804cb4c04f4a3732"},
        {"first line only", QByteArray("abc\nsecond\n"), "abc"},
        {"empty", QByteArray(""), std::nullopt},
        {"blank", QByteArray(" \n"), std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that "missing" does not find the file of the case before
        // it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("machine-id"));
        if (c.content) {
            // The file closes at the end of this block, which puts its bytes on disk before the
            // identifier reads them.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.content);
        }
        LinuxDeviceIdentifier identifier(path);
        EXPECT_EQ(runTask(identifier.deviceId()), c.id) << c.what;
    }
}

TEST(StandardApplicationFoldersTest, TheSupportFolderExistsWhenItsPathIsGiven) {
    // The test's XDG_DATA_HOME is a fresh folder: the application's folder is not there yet.
    StandardApplicationFolders folders;
    const QString path = folders.applicationSupportPath();
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_DATA_HOME"))) << path.toStdString();
    // Asking for the path is what creates the folder, so this check has to come after the call.
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_FALSE(path.endsWith(QLatin1Char('/')));
}

// The logs' folder is the application's in XDG_STATE_HOME, made user-only; an unset or relative
// XDG_STATE_HOME (which the specification says to ignore) is ~/.local/state.
TEST(StandardApplicationFoldersTest, TheLogFolderIsTheApplicationsInTheStateFolder) {
    // Kept both as the first case's value and to restore the variable at the end.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString home = QDir::homePath();
    const QString application = QCoreApplication::applicationName();
    struct Case {
        std::optional<QString> variable;  // nothing: unset
        QString folder;
    };
    const Case cases[] = {
        {state, QDir(state).filePath(application)},
        {QStringLiteral("relative/state"), home + QStringLiteral("/.local/state/") + application},
        {std::nullopt, home + QStringLiteral("/.local/state/") + application},
    };
    for (const Case& c : cases) {
        if (c.variable) {
            qputenv("XDG_STATE_HOME", c.variable->toLocal8Bit());
        } else {
            qunsetenv("XDG_STATE_HOME");
        }
        // Made after the variable is set, so it sees this case's value whether it reads the
        // environment now or in logPath().
        StandardApplicationFolders folders;
        const QString path = folders.logPath();
        EXPECT_EQ(path, c.folder) << c.variable.value_or(QStringLiteral("(unset)")).toStdString();
        // Only the bits of group and others are compared: 0700 leaves nothing, while 0750 would
        // leave ReadGroup and ExeGroup.
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());
    }
    // The loop uses EXPECT, not ASSERT, so a failed case still gets here and later tests find the
    // variable restored.
    qputenv("XDG_STATE_HOME", state.toLocal8Bit());
}

TEST(StandardApplicationFoldersTest, GivenFoldersWin) {
    QTemporaryDir dir;
    // Neither "a" nor "a/b" exists yet, so the whole chain has to be made. The slash added to the
    // path below must be gone from the answer.
    const QString support = dir.filePath(QStringLiteral("a/b/support"));
    const QString logs = dir.filePath(QStringLiteral("a/logs"));
    StandardApplicationFolders folders(support + QStringLiteral("/"), QStringLiteral("/opt/assets"),
                                       logs);
    EXPECT_EQ(folders.applicationSupportPath(), support);
    EXPECT_TRUE(QFileInfo(support).isDir());
    EXPECT_EQ(folders.assetsPath(), QStringLiteral("/opt/assets"));
    EXPECT_EQ(folders.logPath(), logs);
    EXPECT_TRUE(QFileInfo(logs).isDir());
}

TEST(StandardApplicationFoldersTest, AFolderThatCannotBeMadeIsAnError) {
    QTemporaryDir dir;
    // A regular file stands where a parent folder is needed, so making "file/support" fails for
    // any user, root included, which taking away permissions would not ensure.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    StandardApplicationFolders folders(dir.filePath(QStringLiteral("file/support")));
    // The constructor stays outside the check: the error is expected when the path is asked for,
    // not before.
    EXPECT_THROW(folders.applicationSupportPath(), StateError);
}

// What Qt's file dialog remembers (its settings of the organisation "QtProject": the folders the
// user picked pictures from) is kept in the application's configuration folder, which goes with
// the application's folders, not in the file that every Qt program of the user shares.
TEST(StandardApplicationFoldersTest, QtsFileDialogRemembersInTheApplicationsConfigurationFolder) {
    // Has to come before the QSettings below, because an object's file is settled when it is
    // created.
    PlatformFactory::keepToolkitSettingsWithTheApplication();
    const QDir config(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    {
        // As the file dialog opens its settings.
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        settings.setValue(QStringLiteral("FileDialog/lastVisited"),
                          QStringLiteral("file:///home/user/Pictures"));
        // Writes now instead of at some later moment, so that status() covers the write as well.
        settings.sync();
        EXPECT_EQ(settings.status(), QSettings::NoError);
        EXPECT_EQ(settings.fileName(), config.filePath(QStringLiteral("skarnelio/QtProject.conf")));
    }
    EXPECT_TRUE(QFileInfo::exists(config.filePath(QStringLiteral("skarnelio/QtProject.conf"))));
    // Holds only if the configuration folder had no such file before the test, as a fresh one has
    // not.
    EXPECT_FALSE(QFileInfo::exists(config.filePath(QStringLiteral("QtProject.conf"))));
    EXPECT_EQ(StandardApplicationFolders::configurationFolder(),
              config.filePath(QStringLiteral("skarnelio")));
    EXPECT_EQ(modeOf(config.filePath(QStringLiteral("skarnelio"))), 0700u);
}

}  // namespace
