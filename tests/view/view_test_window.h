#pragma once

#include <memory>

#include <QImage>
#include <QString>
#include <QWidget>

// A shown window in the application's theme, for widgets that need one (dialogs open in their
// context's window, snack bars lie over it).
std::unique_ptr<QWidget> makeThemedWindow(QSize size = {800, 700});

// Installs the application's theme (faces, style, palette, style sheet) in the language shown
// (English until InterfaceLanguage::set chose another).
void installTheme();

// The window as the X server shows it under xvfb-run (platform "xcb"), else as its widgets paint
// it; events are processed first, so that what was laid out is drawn.
QImage windowPicture(QWidget* window);
// test-output/<area>/<platform>/ of the build tree, made when missing.
QString screenshotFolder(const QString& area);
