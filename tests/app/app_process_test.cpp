#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "app/x_client.h"
#include "app_version.h"
#include "support/proxy_core/child_process.h"
#include "support/test_paths.h"
#include "support/xvfb_server.h"

namespace {

using namespace std::chrono_literals;

const QString windowTitle = QStringLiteral("skarnelio");
constexpr QRgb pageBackground = 0xFF14162B;
constexpr QRgb accent = 0xFF5E67B0;
constexpr QRgb secondAccent = 0xFF8E75B5;
// A window the program has not drawn yet, on the X server's black screen.
constexpr QRgb unpainted = 0xFF000000;
const QString startLink = QStringLiteral("skn://config/add?url=vless%3A%2F%2Fid%40127.0.0.1%3A443");

bool sameColour(QRgb a, QRgb b) {
    return qRed(a) == qRed(b) && qGreen(a) == qGreen(b) && qBlue(a) == qBlue(b);
}

// The colour that most of the picture shows (every fourth pixel of every fourth row counted).
QRgb mostOf(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            ++counts[image.pixel(x, y) | 0xFF000000];
        }
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](auto a, auto b) { return a.second < b.second; });
    return most == counts.end() ? unpainted : most->first;
}

// What a build with sanitizers, or glibc's heap checks, write when a run goes wrong.
void expectCleanRun(const QByteArray& output) {
    for (const char* sign : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "double free",
                             "corrupted", "Segmentation fault", "Aborted"}) {
        EXPECT_FALSE(output.contains(sign)) << sign << " in:\n" << output.toStdString();
    }
}

// The application as its user runs it: the program of the build tree on an X server of the
// test's own (no window manager), with a home folder of the test's own, shared by every launch of
// one test like the launches of one user.
class AppProcessTest : public ::testing::Test {
protected:
    AppProcessTest() : m_x(m_server.display()) {}

    QProcessEnvironment environment() const {
        auto variables = QProcessEnvironment::systemEnvironment();
        const QDir root(m_home.path());
        for (const auto& [variable, folder] : {std::pair{"HOME", "home"},
                                               {"XDG_CONFIG_HOME", "config"},
                                               {"XDG_DATA_HOME", "data"},
                                               {"XDG_CACHE_HOME", "cache"},
                                               {"XDG_STATE_HOME", "state"},
                                               {"XDG_RUNTIME_DIR", "runtime"}}) {
            root.mkpath(QString::fromLatin1(folder));
            variables.insert(QString::fromLatin1(variable),
                             root.filePath(QString::fromLatin1(folder)));
        }
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        variables.insert(QStringLiteral("DISPLAY"), m_server.display());
        variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return variables;
    }
    QString runtimeFolder() const {
        return QDir(m_home.path()).filePath(QStringLiteral("runtime"));
    }

    std::unique_ptr<ChildProcess> launch(const QStringList& arguments = {}) {
        return launch(arguments, environment());
    }
    std::unique_ptr<ChildProcess> launch(const QStringList& arguments,
                                         const QProcessEnvironment& variables) {
        return std::make_unique<ChildProcess>(QStringLiteral(SKARNELIO_APP_PROGRAM), arguments,
                                              QByteArray(), variables);
    }

    // Polls what the X server shows until `found` gives a value or the time is up.
    template <typename Find>
    auto waitFor(Find found, std::chrono::milliseconds timeout = 30s) -> decltype(found()) {
        const QDeadlineTimer deadline(timeout);
        while (true) {
            if (auto value = found()) {
                return value;
            }
            if (deadline.hasExpired()) {
                return {};
            }
            QThread::msleep(20);
        }
    }
    std::optional<XClient::Window> waitForWindow() {
        return waitFor([this] { return m_x.shownWindow(windowTitle); });
    }
    // The window once the root view shows (text on the page), not just the empty themed window.
    std::optional<XClient::Window> waitForRootView() {
        const auto window = waitForWindow();
        if (!window) {
            return std::nullopt;
        }
        const bool shown = waitFor([&] {
            const QImage image = m_x.image(window->id);
            for (int y = 0; y < image.height(); y += 2) {
                for (int x = 0; x < image.width(); x += 2) {
                    if (qGray(image.pixel(x, y)) > 200) {
                        return true;
                    }
                }
            }
            return false;
        });
        return shown ? window : std::nullopt;
    }
    // The snack bar is up when the window's bottom row is in the accent colour from edge to edge;
    // the picture that shows it (the bar goes again after a while).
    std::optional<QImage> waitForSnackBar(std::uint32_t window) {
        return waitFor([&]() -> std::optional<QImage> {
            QImage image = m_x.image(window);
            const int bottom = image.height() - 1;
            if (!image.isNull() && sameColour(image.pixel(0, bottom), accent) &&
                sameColour(image.pixel(image.width() - 1, bottom), accent)) {
                return image;
            }
            return std::nullopt;
        });
    }
    void save(const QImage& image, const QString& name) const {
        const QString folder = testBuildPath(u"/test-output/app");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name));
    }

    XvfbServer m_server;
    XClient m_x;
    QTemporaryDir m_home;
};

// The whole run, started and ended as a user does: closing the window ends the process with code
// 0, after the window, the root view and the root container have gone without a fault.
TEST_F(AppProcessTest, ClosingTheWindowEndsTheRunWithCodeZero) {
    auto app = launch();
    const auto window = waitForRootView();
    ASSERT_TRUE(window) << app->output().toStdString();
    EXPECT_EQ(window->geometry.size(), QSize(800, 700));

    m_x.requestClose(window->id);
    EXPECT_EQ(app->waitForExit(20s), 0) << app->output().toStdString();
    expectCleanRun(app->output());
    EXPECT_FALSE(m_x.shownWindow(windowTitle));
}

// SIGTERM, SIGINT and SIGHUP end the run as closing the window does: the window goes and the
// process ends with code 0, cleanly.
TEST_F(AppProcessTest, ATerminationSignalEndsTheRunWithCodeZero) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        auto app = launch();
        const auto window = waitForRootView();
        ASSERT_TRUE(window) << number << app->output().toStdString();
        app->sendSignal(number);
        EXPECT_EQ(app->waitForExit(20s), 0) << number << app->output().toStdString();
        expectCleanRun(app->output());
        EXPECT_TRUE(waitFor([this] { return !m_x.shownWindow(windowTitle); }, 5s));
    }
}

// A start that fails shows its message with an Exit button; pressing it ends with code 0. The
// application-support folder cannot be made where the data folder is a file.
TEST_F(AppProcessTest, ExitOnTheFailurePageEndsTheRunWithCodeZero) {
    auto variables = environment();
    const QString notAFolder = QDir(m_home.path()).filePath(QStringLiteral("data-file"));
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    variables.insert(QStringLiteral("XDG_DATA_HOME"), notAFolder);
    auto app = launch({}, variables);
    const auto window = waitForWindow();
    ASSERT_TRUE(window) << app->output().toStdString();

    // The Exit button is the one patch of the filled buttons' colour.
    const auto button = waitFor([&]() -> std::optional<QRect> {
        const QImage image = m_x.image(window->id);
        QRect found;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (sameColour(image.pixel(x, y), secondAccent)) {
                    found |= QRect(x, y, 1, 1);
                }
            }
        }
        if (found.isEmpty()) {
            return std::nullopt;
        }
        save(image, QStringLiteral("startup_failure.png"));
        return found;
    });
    ASSERT_TRUE(button) << app->output().toStdString();
    m_x.click(window->geometry.topLeft() + button->center());
    EXPECT_EQ(app->waitForExit(20s), 0) << app->output().toStdString();
    expectCleanRun(app->output());
}

// The first frames show the theme's background, and the snack bar of a start link lies across
// the bottom of the 800 × 700 window, as wide as the window.
TEST_F(AppProcessTest, AStartLinksSnackBarSitsAtTheBottomOfTheWindow) {
    auto app = launch({startLink});
    const auto window = waitForWindow();
    ASSERT_TRUE(window) << app->output().toStdString();
    // The first picture drawn is on the theme's background. Which page it shows depends on how
    // soon the link is handled: the empty window, or already the page the link opens, whose
    // fields cover the middle, so the background is the colour most of the window shows.
    const auto first = waitFor([&]() -> std::optional<QImage> {
        QImage image = m_x.image(window->id);
        if (image.isNull() || sameColour(mostOf(image), unpainted)) {
            return std::nullopt;
        }
        return image;
    });
    ASSERT_TRUE(first);
    save(*first, QStringLiteral("first_frame.png"));
    EXPECT_TRUE(sameColour(mostOf(*first), pageBackground))
        << QColor(mostOf(*first)).name().toStdString();

    const auto bar = waitForSnackBar(window->id);
    ASSERT_TRUE(bar) << app->output().toStdString();
    const QImage& shown = *bar;
    save(shown, QStringLiteral("start_link_snack_bar.png"));
    ASSERT_EQ(shown.size(), QSize(800, 700));
    int barHeight = 0;
    while (barHeight < shown.height() &&
           sameColour(shown.pixel(shown.width() - 1, shown.height() - 1 - barHeight), accent)) {
        ++barHeight;
    }
    EXPECT_GE(barHeight, 48);
    EXPECT_LE(barHeight, 80);
    // Above the bar the page.
    EXPECT_TRUE(sameColour(shown.pixel(shown.width() - 1, shown.height() - 1 - barHeight - 4),
                           pageBackground));
    // Its text on the left of the bar.
    bool text = false;
    for (int x = 0; x < shown.width() / 2 && !text; ++x) {
        text = qGray(shown.pixel(x, shown.height() - barHeight / 2)) > 200;
    }
    EXPECT_TRUE(text);

    m_x.requestClose(window->id);
    EXPECT_EQ(app->waitForExit(20s), 0) << app->output().toStdString();
    expectCleanRun(app->output());
}

// A second launch without a link raises and focuses the running window and ends with code 0;
// one process and one window remain. (How long the second launch takes, bench_app_launch
// measures.)
TEST_F(AppProcessTest, ASecondLaunchRaisesTheRunningWindowAndEnds) {
    auto first = launch();
    const auto window = waitForRootView();
    ASSERT_TRUE(window) << first->output().toStdString();
    const std::uint32_t cover = m_x.coverScreen();
    ASSERT_EQ(m_x.focusedWindow(), cover);

    auto second = launch();
    EXPECT_EQ(second->waitForExit(30s), 0) << second->output().toStdString();

    const bool raised = waitFor(
        [&] {
            const auto windows = m_x.topLevelWindows();
            std::optional<XClient::Window> top;
            for (const auto& w : windows) {
                if (w.viewable) {
                    top = w;
                }
            }
            return top && top->id == window->id;
        },
        5s);
    // On top of the stack. The focus is not asserted: with no window manager the X server drops
    // a focus request whose timestamp predates the cover's own, which Qt cannot always avoid; a
    // desktop's window manager takes the activation request instead.
    EXPECT_TRUE(raised);
    EXPECT_TRUE(first->isRunning());
    int shown = 0;
    for (const auto& w : m_x.topLevelWindows()) {
        shown += w.viewable && w.title == windowTitle;
    }
    EXPECT_EQ(shown, 1);

    m_x.requestClose(window->id);
    EXPECT_EQ(first->waitForExit(20s), 0) << first->output().toStdString();
    expectCleanRun(first->output());
    expectCleanRun(second->output());
}

// The window's class is the one the desktop entry names (StartupWMClass), by which X11 desktops
// give the window the entry's icon and name.
TEST_F(AppProcessTest, TheWindowsClassIsTheDesktopEntrysStartupClass) {
    QFile entry(QStringLiteral(SKARNELIO_DESKTOP_ENTRY));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QString startupClass;
    for (const QByteArray& line : entry.readAll().split('\n')) {
        if (line.startsWith("StartupWMClass=")) {
            startupClass = QString::fromUtf8(line.mid(int(std::strlen("StartupWMClass="))));
        }
    }
    ASSERT_FALSE(startupClass.isEmpty());

    auto app = launch();
    const auto window = waitForWindow();
    ASSERT_TRUE(window) << app->output().toStdString();
    EXPECT_EQ(m_x.windowClass(window->id), startupClass);
}

// The printing options print and end the launch with code 0, an unknown option prints the help
// with the error and ends with code 2: without a display (a launch that made the window's
// application would fail there), and the same while an instance runs, which is not asked.
TEST_F(AppProcessTest, ThePrintingOptionsEndTheLaunchWithoutAWindow) {
    struct Case {
        QStringList arguments;
        int exitCode;
        std::vector<QByteArray> printed;
    };
    const QByteArray version = "skarnelio " + QByteArray(AppVersion::version.data(),
                                                         qsizetype(AppVersion::version.size()));
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, {"Usage:", "--version", "[link]"}},
        {{QStringLiteral("-h")}, 0, {"Usage:"}},
        {{QStringLiteral("--version")}, 0, {version + '\n'}},
        {{QStringLiteral("--no-such-option")}, 2, {"Unknown option 'no-such-option'.", "Usage:"}},
        {{startLink, QStringLiteral("--version")}, 0, {version}},
    };
    auto withoutDisplay = environment();
    withoutDisplay.remove(QStringLiteral("DISPLAY"));
    for (const bool instanceRuns : {false, true}) {
        std::unique_ptr<ChildProcess> running;
        std::optional<XClient::Window> window;
        if (instanceRuns) {
            running = launch();
            window = waitForRootView();
            ASSERT_TRUE(window) << running->output().toStdString();
        }
        for (const Case& c : cases) {
            const auto what = c.arguments.join(QLatin1Char(' ')).toStdString() +
                              (instanceRuns ? " (an instance runs)" : "");
            auto printing = launch(c.arguments, withoutDisplay);
            EXPECT_EQ(printing->waitForExit(20s), c.exitCode) << what;
            const QByteArray output = printing->output();
            for (const QByteArray& text : c.printed) {
                EXPECT_TRUE(output.contains(text)) << what << ":\n" << output.toStdString();
            }
        }
        if (running) {
            EXPECT_TRUE(running->isRunning());
            m_x.requestClose(window->id);
            EXPECT_EQ(running->waitForExit(20s), 0) << running->output().toStdString();
        }
    }
}

// Without a display and without a platform chosen, a launch says so in one line and ends with
// code 1 (Qt itself would abort, advising to reinstall); the help still ends with 0. A platform
// chosen is Qt's: offscreen, the run starts without a display, copies its geo data and ends on
// SIGTERM with 0.
TEST_F(AppProcessTest, ALaunchWithoutADisplaySaysSoInOneLine) {
    auto withoutDisplay = environment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        withoutDisplay.remove(QString::fromLatin1(variable));
    }
    auto bare = launch({}, withoutDisplay);
    EXPECT_EQ(bare->waitForExit(20s), 1);
    EXPECT_EQ(bare->output(), "skarnelio: cannot open a display: set DISPLAY or WAYLAND_DISPLAY\n");

    auto help = launch({QStringLiteral("--help")}, withoutDisplay);
    EXPECT_EQ(help->waitForExit(20s), 0);
    EXPECT_TRUE(help->output().contains("Usage:")) << help->output().toStdString();

    auto offscreen =
        launch({QStringLiteral("-platform"), QStringLiteral("offscreen")}, withoutDisplay);
    const QString geoData = withoutDisplay.value(QStringLiteral("XDG_DATA_HOME")) +
                            QStringLiteral("/skarnelio/geosite.dat");
    EXPECT_TRUE(waitFor([&] { return QFile::exists(geoData) || !offscreen->isRunning(); }))
        << offscreen->output().toStdString();
    ASSERT_TRUE(offscreen->isRunning()) << offscreen->output().toStdString();
    offscreen->sendSignal(SIGTERM);
    EXPECT_EQ(offscreen->waitForExit(20s), 0) << offscreen->output().toStdString();
    EXPECT_FALSE(offscreen->output().contains("display")) << offscreen->output().toStdString();
}

// A display that nobody serves (a DISPLAY left from an X server that ended, a Wayland socket
// gone) and no platform chosen: the launch names it in one line and ends with code 1, where Qt
// would abort. Named with the test's own X server, the same launch shows its window.
TEST_F(AppProcessTest, ALaunchOnADisplayNobodyServesSaysSoInOneLine) {
    int unserved = 97;
    const QString sockets = QStringLiteral("/tmp/.X11-unix/X");
    while (QFile::exists(sockets + QString::number(unserved)) ||
           QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(unserved))) {
        ++unserved;
    }
    auto stale = environment();
    stale.remove(QStringLiteral("QT_QPA_PLATFORM"));
    stale.remove(QStringLiteral("WAYLAND_DISPLAY"));
    stale.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(unserved));
    auto x = launch({}, stale);
    EXPECT_EQ(x->waitForExit(20s), 1);
    EXPECT_EQ(x->output(), QStringLiteral("skarnelio: cannot open display :%1 named by DISPLAY\n")
                               .arg(unserved)
                               .toUtf8());

    stale.remove(QStringLiteral("DISPLAY"));
    stale.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-gone"));
    auto wayland = launch({}, stale);
    EXPECT_EQ(wayland->waitForExit(20s), 1);
    EXPECT_EQ(wayland->output(),
              "skarnelio: cannot open display wayland-gone named by WAYLAND_DISPLAY\n");

    auto served = environment();
    served.remove(QStringLiteral("QT_QPA_PLATFORM"));
    auto app = launch({}, served);
    const auto window = waitForRootView();
    ASSERT_TRUE(window) << app->output().toStdString();
    m_x.requestClose(window->id);
    EXPECT_EQ(app->waitForExit(20s), 0) << app->output().toStdString();
}

// After a crash the lock and the socket file stay behind; the next launch takes them over, and a
// launch after it hands its link to that one.
TEST_F(AppProcessTest, TheLaunchAfterACrashTakesOverAndGetsLaterLinks) {
    {
        auto crashed = launch();
        ASSERT_TRUE(waitForWindow()) << crashed->output().toStdString();
        crashed->kill();
    }
    ASSERT_TRUE(QFile::exists(runtimeFolder() + QStringLiteral("/skarnelio-links")));
    ASSERT_TRUE(QFile::exists(runtimeFolder() + QStringLiteral("/skarnelio-links.lock")));
    ASSERT_TRUE(waitFor([this] { return !m_x.shownWindow(windowTitle); }, 10s));

    auto next = launch();
    const auto window = waitForRootView();
    ASSERT_TRUE(window) << next->output().toStdString();

    auto withLink = launch({startLink});
    EXPECT_EQ(withLink->waitForExit(10s), 0) << withLink->output().toStdString();
    EXPECT_TRUE(waitForSnackBar(window->id));

    m_x.requestClose(window->id);
    EXPECT_EQ(next->waitForExit(20s), 0) << next->output().toStdString();
    expectCleanRun(next->output());
}

}  // namespace
