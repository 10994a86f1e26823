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

QStringList withProgramName(QStringList arguments) {
    arguments.prepend(QStringLiteral("skarnelio"));
    return arguments;
}

std::string describe(const QStringList& arguments, const QProcessEnvironment& environment) {
    return (arguments.join(QLatin1Char(' ')) + QStringLiteral(" with ") +
            environment.toStringList().join(QLatin1Char(' ')))
        .toStdString();
}

const QProcessEnvironment onAnXDisplay = withVariables({{"DISPLAY", ":0"}});

// Display servers that take every client, or none, or those of the given names.
const CommandLine::DisplayOpeners everyDisplayOpens{[](const QString&) { return true; },
                                                    [](const QString&) { return true; }};
CommandLine::DisplayOpeners served(const QStringList& names) {
    const auto serves = [names](const QString& name) { return names.contains(name); };
    return {serves, serves};
}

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
        const CommandLine line = CommandLine::parse(arguments, onAnXDisplay, everyDisplayOpens);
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
    const CommandLine line = CommandLine::parse({QStringLiteral("skarnelio"), QStringLiteral("-h")},
                                                onAnXDisplay, everyDisplayOpens);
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
        const QStringList arguments = withProgramName(c.arguments);
        const std::string what = describe(arguments, c.environment);
        const CommandLine line = CommandLine::parse(arguments, c.environment, everyDisplayOpens);
        EXPECT_EQ(line.exitCode, c.exitCode) << what;
        EXPECT_EQ(line.output == noDisplay, c.exitCode == CommandLine::noDisplayExitCode)
            << what << ":\n"
            << line.output.toStdString();
    }
}

// A display named that nobody serves (a DISPLAY left from an ended session, a Wayland socket
// gone) ends the launch with one line naming it, as no display does, unless another display named
// opens: Qt tries each. The X display is -display's where given, DISPLAY's otherwise.
TEST(CommandLineTest, ADisplayNobodyServesIsNamedInOneLine) {
    QCoreApplication::setApplicationName(QStringLiteral("skarnelio"));
    struct Case {
        QStringList arguments;
        QProcessEnvironment environment;
        QStringList served;
        QString said;
    };
    const Case cases[] = {
        {{},
         withVariables({{"DISPLAY", ":97"}}),
         {},
         QStringLiteral("skarnelio: cannot open display :97 named by DISPLAY\n")},
        {{},
         withVariables({{"WAYLAND_DISPLAY", "wayland-9"}}),
         {},
         QStringLiteral("skarnelio: cannot open display wayland-9 named by WAYLAND_DISPLAY\n")},
        {{},
         withVariables({{"DISPLAY", ":97"}, {"WAYLAND_DISPLAY", "wayland-9"}}),
         {},
         QStringLiteral("skarnelio: cannot open display :97 named by DISPLAY, nor wayland-9 named "
                        "by WAYLAND_DISPLAY\n")},
        {{QStringLiteral("-display"), QStringLiteral(":98")},
         withVariables({{"DISPLAY", ":0"}}),
         {QStringLiteral(":0")},
         QStringLiteral("skarnelio: cannot open display :98 named by -display\n")},
        {{}, withVariables({{"DISPLAY", ":0"}}), {QStringLiteral(":0")}, QString()},
        {{},
         withVariables({{"DISPLAY", ":97"}, {"WAYLAND_DISPLAY", "wayland-0"}}),
         {QStringLiteral("wayland-0")},
         QString()},
        {{},
         withVariables({{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-9"}}),
         {QStringLiteral(":0")},
         QString()},
        // Chosen, the platform is Qt's to start or to refuse.
        {{}, withVariables({{"DISPLAY", ":97"}, {"QT_QPA_PLATFORM", "xcb"}}), {}, QString()},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen")},
         withVariables({{"DISPLAY", ":97"}}),
         {},
         QString()},
        {{QStringLiteral("--version")}, withVariables({{"DISPLAY", ":97"}}), {}, QString()},
    };
    for (const Case& c : cases) {
        const QStringList arguments = withProgramName(c.arguments);
        const std::string what = describe(arguments, c.environment);
        const CommandLine line = CommandLine::parse(arguments, c.environment, served(c.served));
        if (c.said.isEmpty()) {
            EXPECT_NE(line.exitCode, CommandLine::noDisplayExitCode) << what;
        } else {
            EXPECT_EQ(line.exitCode, CommandLine::noDisplayExitCode) << what;
            EXPECT_EQ(line.output, c.said) << what;
        }
    }
}

}  // namespace
