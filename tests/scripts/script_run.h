#pragma once

#include <chrono>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A program run to its end: its exit code (-1 where it crashed or outlived the limit, then killed)
// and its output and errors as they came, merged.
struct ScriptOutcome {
    int exitCode = -1;
    QString output;
};

ScriptOutcome runProgram(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    std::chrono::milliseconds limit = std::chrono::minutes(2));

// Writes an executable file (a script with its #! line) that only its owner may change.
void writeProgram(const QString& path, const QString& text);
