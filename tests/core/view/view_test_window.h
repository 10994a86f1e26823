#pragma once

#include <memory>

#include <QWidget>

// A shown window in the application's theme, for widgets that need one (dialogs open in their
// context's window, snack bars lie over it).
std::unique_ptr<QWidget> makeThemedWindow(QSize size = {800, 700});

// Installs the application's theme (faces, style, palette, style sheet) in English.
void installTheme();
