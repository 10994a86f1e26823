#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "support/event_loop.h"

namespace {

// Runs a program with the test's home and XDG folders and a display name but no desktop
// environment, so that xdg-open takes its generic way; gives its exit code.
int run(const QString& program, const QStringList& arguments, QByteArray* errors = nullptr) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    environment.remove(QStringLiteral("DESKTOP_SESSION"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(20000)) << program.toStdString();
    if (errors) {
        *errors = process.readAllStandardError();
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString writeProgram(const QString& path, const QString& output) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(output).toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

const QString script = QStringLiteral(SKARNELIO_SCRIPTS_DIR "/register-url-scheme");

}  // namespace

// After registering, a plain xdg-open of a link (no desktop environment) starts the program with
// the link as its one argument, untouched.
TEST(RegisterUrlScheme, PlainXdgOpenStartsTheRegisteredProgramWithTheLink) {
    QTemporaryDir folder;
    const QString received = folder.filePath(QStringLiteral("received"));
    const QString program = writeProgram(folder.filePath(QStringLiteral("app")), received);
    ASSERT_EQ(run(script, {program, QStringLiteral("skarnelio-test")}), 0);

    const QString link = QStringLiteral("skn://config/add?url=vless%3A%2F%2Fa%2Bb%40h%3A1");
    ASSERT_EQ(run(QStringLiteral("xdg-open"), {link}), 0);
    // xdg-open may return before the program has written.
    ASSERT_TRUE(runUntil([&] { return QFileInfo(received).size() > 0; }));
    QFile file(received);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), link);
}

// A path the desktop entry cannot carry is refused with a message and writes nothing.
TEST(RegisterUrlScheme, RefusesAPathItCannotWrite) {
    QTemporaryDir folder;
    const QString program =
        writeProgram(folder.filePath(QStringLiteral("a$b")), folder.filePath(QStringLiteral("x")));
    QByteArray errors;
    EXPECT_EQ(run(script, {program, QStringLiteral("skarnelio-test")}, &errors), 1);
    EXPECT_TRUE(errors.contains("cannot register")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(qEnvironmentVariable("XDG_DATA_HOME") +
                               QStringLiteral("/applications/skarnelio-test.desktop")));
}
