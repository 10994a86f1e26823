/*
 * Decides from the arguments and the environment whether the launch goes on or ends with a text
 * and an exit code. Parse errors come first, then help, then version, and only after these the
 * displays are looked at. An empty result means go on; the link itself is declared for the help
 * and the parser but not returned. Displays are tried through the given openers, X before Wayland,
 * and the first that opens settles it.
 */
#include "command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// The options that QGuiApplication and QApplication read themselves.
void addQtOptions(QCommandLineParser& parser) {
    // These need a value name, so that the parser takes the next argument with them: in "-platform
    // offscreen" the second word would otherwise count as the link.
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

CommandLine CommandLine::parse(const QStringList& arguments, const QProcessEnvironment& environment,
                               const DisplayOpeners& canOpen) {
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
    // Without these the parser would refuse Qt's options as unknown and the launch would end with
    // the usage code.
    addQtOptions(parser);

    // parse() only reports an error, where process() would print and exit by itself. An unknown
    // option ends here even when help is asked for too.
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
    // An empty QT_QPA_PLATFORM counts as not set.
    const bool platformChosen = parser.isSet(QStringLiteral("platform")) ||
                                !environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty();
    if (platformChosen) {
        return {};
    }
    // Qt's X platform takes -display over DISPLAY.
    const bool xOption = parser.isSet(QStringLiteral("display"));
    const QString x = xOption ? parser.value(QStringLiteral("display"))
                              : environment.value(QStringLiteral("DISPLAY"));
    const QString wayland = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    const QString program = QCoreApplication::applicationName();
    // A given -display counts as a named display even when its value is empty, so it goes on to
    // the opener below.
    if (!xOption && x.isEmpty() && wayland.isEmpty()) {
        return {
            noDisplayExitCode,
            program + QStringLiteral(": cannot open a display: set DISPLAY or WAYLAND_DISPLAY\n")};
    }
    QStringList unserved;
    // An X display that opens ends the check without asking the Wayland opener.
    if (xOption || !x.isEmpty()) {
        if (canOpen.x11(x)) {
            return {};
        }
        unserved << x + QStringLiteral(" named by ") +
                        (xOption ? QStringLiteral("-display") : QStringLiteral("DISPLAY"));
    }
    if (!wayland.isEmpty()) {
        if (canOpen.wayland(wayland)) {
            return {};
        }
        unserved << wayland + QStringLiteral(" named by WAYLAND_DISPLAY");
    }
    // With both displays dead the line reads, after the program's name, "cannot open display :0
    // named by DISPLAY, nor wayland-0 named by WAYLAND_DISPLAY".
    return {noDisplayExitCode, program + QStringLiteral(": cannot open display ") +
                                   unserved.join(QStringLiteral(", nor ")) + QLatin1Char('\n')};
}
