#include "view/view_test_window.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "l10n/view/interface_language.h"
#include "support/test_paths.h"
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
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(window.get());
    return window;
}

QImage windowPicture(QWidget* window) {
    QTest::qWait(300);
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        return window->screen()->grabWindow(window->winId()).toImage();
    }
    return window->grab().toImage();
}

QString screenshotFolder(const QString& area) {
    const QString dir =
        testBuildPath(u"/test-output/") + area + QLatin1Char('/') + QGuiApplication::platformName();
    QDir().mkpath(dir);
    return dir;
}
