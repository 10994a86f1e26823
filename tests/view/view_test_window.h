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
// it, once it has stopped changing (what was laid out is drawn, an unfolding section is open):
// the first of two pictures in a row that are the same, or the last one after a few seconds.
QImage windowPicture(QWidget* window);

// Runs the event loop until every shown section (Accordion) in `root` has ended its unfolding or
// folding; gives whether they all did within the time-out.
bool runUntilSectionsSettle(const QWidget& root);
// test-output/<area>/<platform>/ of the build tree, made when missing.
QString screenshotFolder(const QString& area);
