/*
 * Installs the build tree once into a temporary folder and checks the result from outside, through
 * the file list, helper programs and a real start. The suite's set-up runs the installation and
 * keeps its folder and outcome in two static pointers that the tests share, and the set-up of a
 * single test lets it go on only if that installation succeeded. External tools go through one
 * blocking helper that returns exit code and merged output, while the installed program runs as a
 * child process that is polled and then signalled. The tests read the user's folders from the
 * environment, so they depend on the home and XDG variables they are started with.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include "support/proxy_core/child_process.h"
#include "support/test_paths.h"

namespace {

// An exit code of -1 stands for a run without a normal end, so comparing with 0 covers that case
// too.
struct Finished {
    int exitCode = -1;
    QByteArray output;
};

Finished run(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The limit is 240,000 ms, or four minutes. The wait also returns false when the program could
    // not be started, which then ends in -1 as well.
    if (!process.waitForFinished(240'000)) {
        process.kill();
        // Waits again so that the killed process is gone and its last output has arrived before it
        // is read.
        process.waitForFinished();
        return {-1, process.readAll()};
    }
    // After a crash exitCode() means nothing, so a crash is reported as -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll()};
}

// Every file below the folder, by its path from there.
QSet<QString> filesBelow(const QString& folder) {
    QSet<QString> files;
    // Hidden and System bring in dot files and dangling links, so a stray one shows up in the
    // comparison. Empty folders are not listed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.insert(QDir(folder).relativeFilePath(it.next()));
    }
    return files;
}

// Returns the value of the first line that begins with the key and "=", whatever group it is in.
// An unreadable file or a missing key gives a null string, which fails a comparison with a
// non-empty value.
QString entryValue(const QString& entryFile, const QString& key) {
    QFile file(entryFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key.toUtf8() + '=')) {
            // For "Exec=/usr/bin/skarnelio %u" the key has 4 characters, so the value starts at
            // byte 5. This holds for ASCII keys, where characters and bytes count the same.
            return QString::fromUtf8(line.mid(key.size() + 1));
        }
    }
    return {};
}

// The build tree installed with --prefix /usr into a staging folder, as a package build does.
class InstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_stage = new QTemporaryDir;
        auto environment = QProcessEnvironment::systemEnvironment();
        // DESTDIR is put in front of the prefix only where files are written, so /usr/bin lands in
        // <stage>/usr/bin while the prefix itself stays /usr.
        environment.insert(QStringLiteral("DESTDIR"), s_stage->path());
        s_install = new Finished(run(QStringLiteral(SKARNELIO_CMAKE_COMMAND),
                                     {QStringLiteral("--install"), testBuildPath(u""),
                                      QStringLiteral("--prefix"), QStringLiteral("/usr")},
                                     environment));
    }
    static void TearDownTestSuite() {
        delete s_install;
        delete s_stage;
    }
    // A fatal failure here keeps the test body from running and shows the installation's output.
    void SetUp() override { ASSERT_EQ(s_install->exitCode, 0) << s_install->output.toStdString(); }

    // The path must be relative, without a leading slash: QTemporaryDir refuses absolute ones.
    static QString staged(const QString& path) { return s_stage->filePath(path); }

    static inline QTemporaryDir* s_stage = nullptr;
    static inline Finished* s_install = nullptr;
};

// The file-system hierarchy's places, and nothing else: no file outside /usr in the staging
// folder, none in the installing user's home (no handler registered for the user).
TEST_F(InstallTest, EveryFileGoesToItsPlaceUnderThePrefix) {
    const QString metainfo =
        QStringLiteral("usr/share/metainfo/" SKARNELIO_COMPONENT_ID ".metainfo.xml");
    const QSet<QString> expected = {
        QStringLiteral("usr/bin/skarnelio"),
        QStringLiteral("usr/share/skarnelio/geoip.dat"),
        QStringLiteral("usr/share/skarnelio/geosite.dat"),
        QStringLiteral("usr/share/skarnelio/skarnelio_logo.svg"),
        QStringLiteral("usr/share/applications/skarnelio.desktop"),
        QStringLiteral("usr/share/icons/hicolor/scalable/apps/skarnelio.svg"),
        QStringLiteral("usr/share/icons/hicolor/256x256/apps/skarnelio.png"),
        metainfo,
        QStringLiteral("usr/share/doc/skarnelio/copyright"),
        QStringLiteral("usr/share/doc/skarnelio/changelog.Debian.gz"),
        QStringLiteral("usr/share/lintian/overrides/skarnelio"),
    };
    EXPECT_EQ(filesBelow(s_stage->path()), expected);
    // This needs a home folder that is empty from the start, as any file already there fails it
    // too.
    EXPECT_EQ(filesBelow(QDir::homePath()), QSet<QString>());

    const QFileInfo program(staged(QStringLiteral("usr/bin/skarnelio")));
    EXPECT_TRUE(program.isExecutable());
    const Finished sections = run(QStringLiteral(SKARNELIO_READELF),
                                  {QStringLiteral("--section-headers"), program.filePath()});
    ASSERT_EQ(sections.exitCode, 0) << sections.output.toStdString();
    EXPECT_FALSE(sections.output.contains(".debug_info"));
    EXPECT_FALSE(sections.output.contains(".symtab"));

    QImageReader icon(staged(QStringLiteral("usr/share/icons/hicolor/256x256/apps/skarnelio.png")));
    // An unreadable image gives an empty format and an invalid size, so both checks fail.
    EXPECT_EQ(icon.format(), "png");
    EXPECT_EQ(icon.size(), QSize(256, 256));
}

// The desktop entry starts the installed program with the link, under the prefix given at install
// time, with the installed icon and the window's class; both files pass their validators.
TEST_F(InstallTest, TheDesktopEntryAndTheAppStreamFileAreValid) {
    const QString entry = staged(QStringLiteral("usr/share/applications/skarnelio.desktop"));
    EXPECT_EQ(entryValue(entry, QStringLiteral("Exec")), QStringLiteral("/usr/bin/skarnelio %u"));
    EXPECT_EQ(entryValue(entry, QStringLiteral("Icon")), QStringLiteral("skarnelio"));
    EXPECT_EQ(entryValue(entry, QStringLiteral("StartupWMClass")), QStringLiteral("skarnelio"));
    EXPECT_EQ(entryValue(entry, QStringLiteral("MimeType")),
              QStringLiteral("x-scheme-handler/skn;"));
    const Finished desktop = run(QStringLiteral(SKARNELIO_DESKTOP_FILE_VALIDATE), {entry});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.output.toStdString();
    // The validator can print warnings and still exit with 0, so its output must be empty as well.
    EXPECT_EQ(desktop.output, QByteArray());

    const Finished appstream =
        run(QStringLiteral(SKARNELIO_APPSTREAMCLI),
            {QStringLiteral("validate"), QStringLiteral("--no-net"),
             staged(QStringLiteral("usr/share/metainfo/" SKARNELIO_COMPONENT_ID ".metainfo.xml"))});
    EXPECT_EQ(appstream.exitCode, 0) << appstream.output.toStdString();
}

// The installed program, started where it was installed (no build tree beside it), finds its
// packaged data in share/skarnelio: the start copies the geo data files from there into the
// user's data folder. Its core log is in the user's state folder.
TEST_F(InstallTest, TheInstalledProgramFindsItsData) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ChildProcess app(staged(QStringLiteral("usr/bin/skarnelio")), {}, {}, environment);
    // The child inherits this same environment, so both sides resolve the same folders. Both XDG
    // variables must be set, or these paths become relative.
    const QDir data(
        QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("skarnelio")));
    const QString log =
        QDir(qEnvironmentVariable("XDG_STATE_HOME")).filePath(QStringLiteral("skarnelio/core.log"));
    // Comparing sizes keeps a half-written copy from counting as done. The QFileInfo objects are
    // made anew on each call because they cache what they read.
    const auto copied = [&] {
        for (const char* name : {"geoip.dat", "geosite.dat"}) {
            const QFileInfo packaged(
                staged(QStringLiteral("usr/share/skarnelio/") + QString::fromLatin1(name)));
            const QFileInfo copy(data.filePath(QString::fromLatin1(name)));
            if (!copy.exists() || copy.size() != packaged.size()) {
                return false;
            }
        }
        return QFileInfo::exists(log);
    };
    // Polls for up to 600 times 100 ms, about a minute, and stops early if the program exits.
    for (int i = 0; i < 600 && !copied() && app.isRunning(); ++i) {
        QThread::msleep(100);
    }
    // Asks once more, so that a copy finished during the last sleep still counts.
    EXPECT_TRUE(copied()) << app.output().toStdString();
    app.sendSignal(SIGTERM);
    EXPECT_EQ(app.waitForExit(20s), 0) << app.output().toStdString();
}

}  // namespace
