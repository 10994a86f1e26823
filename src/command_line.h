#pragma once

#include <functional>
#include <optional>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The program's command line: an "skn" link to open (the desktop entry passes it), or an option
// that prints and ends the launch. Read before the window's application is made, which needs a
// display: printing the help or the version needs none, and no running instance is asked.
struct CommandLine {
    // The code of an unknown option or a missing value, after the help on the error output.
    static constexpr int usageExitCode = 2;
    // The code of a launch without a display to show the window on.
    static constexpr int noDisplayExitCode = 1;

    // Nothing: the launch goes on and runs the application. Otherwise the launch ends with this
    // code after printing `output`: on the standard output for 0, on the error output otherwise.
    std::optional<int> exitCode;
    QString output;

    // Whether a display server takes a client, the display given by its name.
    struct DisplayOpeners {
        std::function<bool(const QString&)> x11;
        std::function<bool(const QString&)> wayland;
    };

    // Reads the arguments, the program's name first. Qt's own options (-platform, -style and the
    // like, which the application object reads) are taken and left to it. A launch that would run
    // on Qt's own choice of platform (neither -platform nor QT_QPA_PLATFORM) while the environment
    // names no X display (DISPLAY, or Qt's -display) and no Wayland one (WAYLAND_DISPLAY), or
    // names only displays that `canOpen` finds nobody serving (a DISPLAY left from an ended
    // session), ends with one line saying so: Qt would abort there, advising to reinstall. Qt
    // tries each display named, so one that opens is enough. A platform chosen is left to Qt as it
    // is.
    static CommandLine parse(const QStringList& arguments, const QProcessEnvironment& environment,
                             const DisplayOpeners& canOpen);
};
