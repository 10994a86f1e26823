#include "command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// The options that QGuiApplication and QApplication read themselves.
void addQtOptions(QCommandLineParser& parser) {
    const char* const withValue[] = {
        "platform",        "platformpluginpath", "platformtheme", "plugin",
        "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
        "display",         "geometry",           "name",          "style",
        "stylesheet",      "qmljsdebugger"};
    const char* const flags[] = {"reverse", "nograb",      "dograb",
                                 "sync",    "widgetcount", "testability"};
    for (const char* name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

}  // namespace

CommandLine CommandLine::parse(const QStringList& arguments,
                               const QProcessEnvironment& environment) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Client for proxy and VPN servers."));
    // Qt's options are single-dash words ("-platform offscreen"), not bundles of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Not addHelpOption: its "--help-all" promises Qt's options, which this help leaves out.
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
        QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("link"),
        QStringLiteral("An skn: link to open; a running instance takes it and shows its window."),
        QStringLiteral("[link]"));
    addQtOptions(parser);

    if (!parser.parse(arguments)) {
        return {usageExitCode, parser.errorText() + QStringLiteral("\n\n") + parser.helpText()};
    }
    if (parser.isSet(help)) {
        return {0, parser.helpText()};
    }
    if (parser.isSet(version)) {
        return {0, QCoreApplication::applicationName() + QLatin1Char(' ') +
                       QCoreApplication::applicationVersion() + QLatin1Char('\n')};
    }
    const bool platformChosen = parser.isSet(QStringLiteral("platform")) ||
                                !environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty();
    const bool displayNamed = parser.isSet(QStringLiteral("display")) ||
                              !environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
                              !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    if (!platformChosen && !displayNamed) {
        return {noDisplayExitCode,
                QCoreApplication::applicationName() +
                    QStringLiteral(": cannot open a display: set DISPLAY or WAYLAND_DISPLAY\n")};
    }
    return {};
}
