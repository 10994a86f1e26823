#pragma once

#include <optional>

#include <QString>
#include <QStringList>

// The program's command line: an "skn" link to open (the desktop entry passes it), or an option
// that prints and ends the launch. Read before the window's application is made, which needs a
// display: printing the help or the version needs none, and no running instance is asked.
struct CommandLine {
    // The code of an unknown option or a missing value, after the help on the error output.
    static constexpr int usageExitCode = 2;

    // Nothing: the launch goes on and runs the application. Otherwise the launch ends with this
    // code after printing `output`: on the standard output for 0, on the error output otherwise.
    std::optional<int> exitCode;
    QString output;

    // Reads the arguments, the program's name first. Qt's own options (-platform, -style and the
    // like, which the application object reads) are taken and left to it.
    static CommandLine parse(const QStringList& arguments);
};
