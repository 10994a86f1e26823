/*
 * Runs a child process until it ends or outlives its limit, and writes the executable scripts for
 * such runs, reporting trouble as test failures instead of exceptions.
 */
#include "script_run.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>

ScriptOutcome runProgram(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment, std::chrono::milliseconds limit) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(static_cast<int>(limit.count()));
    EXPECT_TRUE(finished) << program.toStdString();
    if (!finished) {
        process.kill();
        // The killed process is waited for too, so it has normally ended before its output is
        // read.
        process.waitForFinished();
    }
    return {finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

void writeProgram(const QString& path, const QString& text) {
    QFile file(path);
    // A failed assertion returns from this function only, so the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text.toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
