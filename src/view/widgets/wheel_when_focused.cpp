#include "view/widgets/wheel_when_focused.h"

#include <QEvent>
#include <QWidget>

WheelWhenFocused::WheelWhenFocused(QObject* parent) : QObject(parent) {}

void WheelWhenFocused::install(QWidget* widget) {
    // Qt::WheelFocus would hand the focus over on the first turn of the wheel.
    if (widget->focusPolicy() == Qt::WheelFocus) {
        widget->setFocusPolicy(Qt::StrongFocus);
    }
    widget->installEventFilter(new WheelWhenFocused(widget));
}

bool WheelWhenFocused::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) {
        return false;
    }
    const auto* widget = static_cast<QWidget*>(watched);
    if (widget->hasFocus()) {
        return false;
    }
    // Ignored and consumed here: the application hands an ignored wheel event to the parent.
    event->ignore();
    return true;
}
