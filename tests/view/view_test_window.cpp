#include "view/view_test_window.h"

#include <algorithm>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "support/test_paths.h"
#include "view/components/accordion.h"
#include "view/theme/light_theme.h"

void installTheme() {
    // In the language shown, as start-up does: installed in English, a Persian or Urdu test
    // would draw its words with Lato and the system's fallbacks instead of the script's face.
    lightTheme().install(*qApp, InterfaceLanguage::code());
}

std::unique_ptr<QWidget> makeThemedWindow(QSize size) {
    installTheme();
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    window->show();
    window->activateWindow();
    // A busy X server can take longer than Qt's five seconds to map it.
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(window.get(), 60'000);
    return window;
}

namespace {

QImage pictureNow(QWidget* window) {
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        return window->screen()->grabWindow(window->winId()).toImage();
    }
    return window->grab().toImage();
}

}  // namespace

QImage windowPicture(QWidget* window) {
    processEvents();
    QImage last = pictureNow(window);
    const QDeadlineTimer deadline(5s);
    while (!deadline.hasExpired()) {
        runFor(50ms);
        QImage next = pictureNow(window);
        if (next == last) {
            break;
        }
        last = std::move(next);
    }
    return last;
}

bool runUntilSectionsSettle(const QWidget& root) {
    return runUntil(
        [&] {
            const auto sections = root.findChildren<Accordion*>();
            return std::all_of(sections.begin(), sections.end(), [](const Accordion* section) {
                return !section->isVisible() ||
                       section->progress() == (section->isOpen() ? 1.0 : 0.0);
            });
        },
        30s);
}

QString screenshotFolder(const QString& area) {
    const QString dir =
        testBuildPath(u"/test-output/") + area + QLatin1Char('/') + QGuiApplication::platformName();
    QDir().mkpath(dir);
    return dir;
}
