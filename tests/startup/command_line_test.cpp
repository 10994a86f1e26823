#include "command_line.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

namespace {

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
        const CommandLine line = CommandLine::parse(arguments);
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
        CommandLine::parse({QStringLiteral("skarnelio"), QStringLiteral("-h")});
    for (const char* hidden : {"-platform", "-style", "-reverse", "help-all"}) {
        EXPECT_FALSE(line.output.contains(QLatin1String(hidden))) << hidden << ":\n"
                                                                  << line.output.toStdString();
    }
}

}  // namespace
