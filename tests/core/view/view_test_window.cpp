/*
 * Puts the light theme on the running QApplication and shows bare windows under it, so a
 * QApplication must exist before either function is called.
 */
#include "core/view/view_test_window.h"

#include <QApplication>
#include <QTest>

#include "core/view/theme/light_theme.h"

void installTheme() {
    lightTheme().install(*qApp, "en");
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
