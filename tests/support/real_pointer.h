#pragma once

#include <QPoint>

class QWidget;

// Real input for a test that runs on the xcb platform (under xvfb-run): the pointer moved and the
// wheel turned through XTEST on the application's own X connection, so that the events arrive as
// a mouse's do, from the window system, and travel the widget tree as those do.
namespace RealPointer {

// Whether the application runs on an X server.
bool available();
// Moves the pointer over `local` of the widget and turns the wheel by `notches` (positive: away
// from the user, which scrolls towards the top), then delivers what arrives.
void turnWheel(QWidget* widget, QPoint local, int notches);

}  // namespace RealPointer
