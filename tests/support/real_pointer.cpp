/*
 * Feeds pointer motion and wheel clicks to the X server through XTEST and waits until they come
 * back as Qt events. turnWheel() first moves the pointer, since the server sends button events to
 * the window under it, and then clicks the wheel buttons. The waits rely on counters installed as
 * event filters on the application.
 */
#include "support/real_pointer.h"

#include <cstdint>
#include <cstdlib>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "support/event_loop.h"

namespace {

// Null when the application runs on a platform other than X11; available() tests for that, and
// turnWheel() needs it to have been true.
xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Counts the events of one type that the window system hands to the application's windows.
class WindowEvents final : public QObject {
public:
    explicit WindowEvents(QEvent::Type type) : m_type(type) { qGuiApp->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter on the application sees an event again as it passes from the window to its
        // widgets; counting at windows alone gives one per event.
        if (event->type() == m_type && watched->isWindowType()) {
            ++m_count;
        }
        return false;
    }

private:
    QEvent::Type m_type;
    int m_count = 0;
};

}  // namespace

namespace RealPointer {

bool available() {
    return QGuiApplication::platformName() == QStringLiteral("xcb") && connection() != nullptr;
}

void turnWheel(QWidget* widget, QPoint local, int notches) {
    xcb_connection_t* c = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const QPoint at = widget->mapToGlobal(local);
    // A pointer that is there already makes no motion.
    const bool moving = QCursor::pos() != at;
    // The counter is installed before the input is sent, so that no event can slip by uncounted.
    const WindowEvents moves(QEvent::MouseMove);
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                        static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()), 0);
    xcb_flush(c);
    if (moving) {
        runUntil([&] { return moves.count() > 0; }, 30s);
    }
    const WindowEvents turns(QEvent::Wheel);
    // Buttons 4 and 5 are the wheel's two directions.
    const std::uint8_t button = notches > 0 ? 4 : 5;
    // A press and a release make one notch: -3 sends three pairs of button 5.
    for (int i = 0; i < std::abs(notches); ++i) {
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0,
                            0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0,
                            0);
    }
    xcb_flush(c);
    runUntil([&] { return turns.count() >= std::abs(notches); }, 30s);
    processEvents();
}

}  // namespace RealPointer
