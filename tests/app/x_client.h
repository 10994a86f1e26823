#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

struct xcb_connection_t;

// A client of an X server that looks at and acts on the windows of other programs as a user and
// a window manager would: which top-level windows are shown and in which order, which one has the
// keyboard focus, what a window shows, a click (through XTEST, as real input), and the close
// request a window manager sends when the user closes a window. It works beside a window manager
// (a desktop's) and without one (a bare X server): where one runs, a program's top-level window
// is the one inside the manager's frame, and minimising, restoring and resizing are asked of the
// manager as a program asks.
class XClient final {
public:
    struct Window {
        std::uint32_t id = 0;
        QString title;
        bool viewable = false;
        // On the screen (the root window's coordinates), without a window manager's frame.
        QRect geometry;
    };

    explicit XClient(const QString& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // The top-level windows from the bottom of the stack to the top: each program's own, also
    // where a window manager has put it into a frame.
    std::vector<Window> topLevelWindows();
    // Whether a window manager runs on the screen (it holds the screen's WM_S selection).
    bool hasWindowManager();
    // The viewable top-level window with this title, if any.
    std::optional<Window> shownWindow(const QString& title);
    // The top-level window with this title that minimise() took off the screen, if any.
    std::optional<Window> minimisedWindow(const QString& title);
    std::uint32_t focusedWindow();
    // The class half of the window's WM_CLASS, by which desktops find the window's desktop entry.
    QString windowClass(std::uint32_t window);
    // What the window shows now.
    QImage image(std::uint32_t window);
    // Sends WM_DELETE_WINDOW, as a window manager does when the user closes the window.
    void requestClose(std::uint32_t window);
    // A left click at a point of the screen.
    void click(QPoint screenPosition);
    // Minimises a window: asks the window manager to (ICCCM's WM_CHANGE_STATE), and waits until
    // it has; where none runs, does what one does: takes the window off the screen and sets its
    // ICCCM state to iconic, which Qt reads as minimised.
    void minimise(std::uint32_t window);
    // Shows a window so minimised again, in the normal state.
    void restore(std::uint32_t window);
    // Gives a window this size at the screen's top left corner: asked of the window manager,
    // which may keep it smaller (to fit its frame on the screen), or done as one would where none
    // runs. Gives the window's size after it.
    QSize resize(std::uint32_t window, QSize size);
    // Maps a window of this client over the whole screen and gives it the focus; it stays until
    // this client goes.
    std::uint32_t coverScreen();

private:
    std::uint32_t atom(const char* name);
    // The program's window in a root window's child: itself, or the one inside a frame.
    std::uint32_t clientIn(std::uint32_t child);
    // Waits, a little, until the window's ICCCM state is `state`.
    bool waitForWmState(std::uint32_t window, std::uint32_t state);
    // A round trip: what was sent has been done when it returns.
    void sync();
    QString property(std::uint32_t window, std::uint32_t name, std::uint32_t type);
    // The ICCCM state of the window (WM_STATE), 0 (withdrawn) when it has none.
    std::uint32_t wmState(std::uint32_t window);
    void setWmState(std::uint32_t window, std::uint32_t state);

    xcb_connection_t* m_connection = nullptr;
    int m_screenNumber = 0;
    std::uint32_t m_root = 0;
    QSize m_screenSize;
};
