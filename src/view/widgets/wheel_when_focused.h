#pragma once

#include <QObject>

class QWidget;

// Makes a widget that changes its value on the mouse wheel (a drop-down, a number field) take
// the wheel only while it has the keyboard focus. Otherwise the wheel goes on to the widget under
// it, so scrolling a form never changes what the form stores on the way down.
class WheelWhenFocused final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WheelWhenFocused)

public:
    // The widget keeps the filter; it also stops taking the focus from the wheel.
    static void install(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelWhenFocused(QObject* parent);
};
