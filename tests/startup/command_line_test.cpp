#include "command_line.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

namespace {

QProcessEnvironment withVariables(std::initializer_list<std::pair<const char*, const char*>> set) {
    QProcessEnvironment environment;
    for (const auto& [name, value] : set) {
        environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    }
    return environment;
}

const QProcessEnvironment onAnXDisplay = withVariables({{"DISPLAY", ":0"}});

// What each command line leads to: the launch goes on (no code) or ends with the code after
// printing. Qt's own options are the application object's to read, and pass.
TEST(CommandLineTest, EachCommandLineRunsPrintsOrIsRefused) {
    QCoreApplication::setApplicationName(QStringLiteral("skarnelio"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    struct Case {
        QStringList arguments;
        std::optional<int> exitCode;
        QStringList printed;
    };
    const QString link = QStringLiteral("skn://config/add?url=vless%3A%2F%2Fid%40127.0.0.1%3A443");
    const Case cases[] = {
        {{}, std::nullopt, {}},
        {{link}, std::nullopt, {}},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), link}, std::nullopt, {}},
        {{QStringLiteral("-style=fusion"), QStringLiteral("-reverse")}, std::nullopt, {}},
        {{QStringLiteral("--help")}, 0, {QStringLiteral("Usage:"), QStringLiteral("[link]")}},
        {{QStringLiteral("-h"), link}, 0, {QStringLiteral("--version")}},
        {{QStringLiteral("--version")}, 0, {QStringLiteral("skarnelio 1.2.3\n")}},
        {{QStringLiteral("-v")}, 0, {QStringLiteral("skarnelio 1.2.3\n")}},
        {{QStringLiteral("--connect")},
         CommandLine::usageExitCode,
         {QStringLiteral("Unknown option 'connect'."), QStringLiteral("Usage:")}},
        {{QStringLiteral("--help-all")},
         CommandLine::usageExitCode,
         {QStringLiteral("Unknown option 'help-all'.")}},
        // Letters are no bundle of short options: "-hv" is one unknown word.
        {{QStringLiteral("-hv")}, CommandLine::usageExitCode, {QStringLiteral("'hv'")}},
        {{QStringLiteral("-platform")},
         CommandLine::usageExitCode,
         {QStringLiteral("Missing value after '-platform'."), QStringLiteral("Usage:")}},
    };
    for (const Case& c : cases) {
        QStringList arguments = c.arguments;
        arguments.prepend(QStringLiteral("skarnelio"));
        const auto what = arguments.join(QLatin1Char(' ')).toStdString();
        const CommandLine line = CommandLine::parse(arguments, onAnXDisplay);
        EXPECT_EQ(line.exitCode, c.exitCode) << what;
        for (const QString& text : c.printed) {
            EXPECT_TRUE(line.output.contains(text)) << what << ":\n" << line.output.toStdString();
        }
        if (!c.exitCode) {
            EXPECT_TRUE(line.output.isEmpty()) << what;
        }
    }
}

// The help names the program's own options and the link, not Qt's (which it does not offer).
TEST(CommandLineTest, TheHelpLeavesQtsOptionsOut) {
    const CommandLine line =
        CommandLine::parse({QStringLiteral("skarnelio"), QStringLiteral("-h")}, onAnXDisplay);
    for (const char* hidden : {"-platform", "-style", "-reverse", "help-all"}) {
        EXPECT_FALSE(line.output.contains(QLatin1String(hidden))) << hidden << ":\n"
                                                                  << line.output.toStdString();
    }
}

// Qt's own choice of platform needs an X or a Wayland display: without one named, the launch ends
// with one line that says what to set (Qt would abort, advising to reinstall). A platform chosen
// on the command line or in QT_QPA_PLATFORM is Qt's to start, or to refuse; the options that print
// need no display.
TEST(CommandLineTest, WithoutADisplayOnlyAChosenPlatformOrAPrintingOptionGoesOn) {
    QCoreApplication::setApplicationName(QStringLiteral("skarnelio"));
    const QString noDisplay =
        QStringLiteral("skarnelio: cannot open a display: set DISPLAY or WAYLAND_DISPLAY\n");
    struct Case {
        QStringList arguments;
        QProcessEnvironment environment;
        std::optional<int> exitCode;
    };
    const Case cases[] = {
        {{}, withVariables({}), CommandLine::noDisplayExitCode},
        {{},
         withVariables({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}),
         CommandLine::noDisplayExitCode},
        {{}, withVariables({{"XDG_SESSION_TYPE", "wayland"}}), CommandLine::noDisplayExitCode},
        {{}, withVariables({{"DISPLAY", ":1"}}), std::nullopt},
        {{}, withVariables({{"WAYLAND_DISPLAY", "wayland-0"}}), std::nullopt},
        {{QStringLiteral("-display"), QStringLiteral(":1")}, withVariables({}), std::nullopt},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen")},
         withVariables({}),
         std::nullopt},
        {{}, withVariables({{"QT_QPA_PLATFORM", "offscreen"}}), std::nullopt},
        // Qt's to refuse, as it does.
        {{}, withVariables({{"QT_QPA_PLATFORM", "xcb"}}), std::nullopt},
        {{QStringLiteral("--help")}, withVariables({}), 0},
        {{QStringLiteral("--version")}, withVariables({}), 0},
        {{QStringLiteral("--connect")}, withVariables({}), CommandLine::usageExitCode},
    };
    for (const Case& c : cases) {
        QStringList arguments = c.arguments;
        arguments.prepend(QStringLiteral("skarnelio"));
        const auto what = (arguments.join(QLatin1Char(' ')) + QStringLiteral(" with ") +
                           c.environment.toStringList().join(QLatin1Char(' ')))
                              .toStdString();
        const CommandLine line = CommandLine::parse(arguments, c.environment);
        EXPECT_EQ(line.exitCode, c.exitCode) << what;
        EXPECT_EQ(line.output == noDisplay, c.exitCode == CommandLine::noDisplayExitCode)
            << what << ":\n"
            << line.output.toStdString();
    }
}

}  // namespace
