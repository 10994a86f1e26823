/*
 * Looks at and drives the windows of an X server as one more client of it, over a single xcb
 * connection that every call shares. Queries wait for the server's reply and turn a failed one
 * into an empty or zero value, since a window can go at any moment. Requests without a reply stay
 * in xcb's buffer until a flush or the next query, so the methods that change something end with
 * one or the other. Minimising and restoring go by whether a window manager runs: if so it is
 * asked and given time, otherwise the window's mapping and WM_STATE are changed directly.
 */
#include "app/x_client.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <QStringList>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

// xcb replies are malloc'ed.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Takes over a reply so that it is freed at the end of the scope. A null reply stays null and is
// never passed to free, so callers test the result before they read it.
template <typename T>
Reply<T> owned(T* reply) {
    return Reply<T>(reply, &std::free);
}

// ICCCM 4.1.3.1.
constexpr std::uint32_t normalState = 1;
constexpr std::uint32_t iconicState = 3;
// How long a window manager is given to do what it was asked.
constexpr auto managerTime = std::chrono::seconds(2);
// A program's window lies this deep in a window manager's frame at most.
constexpr int frameDepth = 4;

}  // namespace

XClient::XClient(const QString& display) {
    int screenNumber = 0;
    m_connection = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        // A failed connection is still an object that must be released, and the destructor does
        // not run when the constructor throws.
        xcb_disconnect(m_connection);
        throw std::runtime_error("cannot connect to X display " + display.toStdString());
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // The iterator starts at screen 0 and can only step forward: a display ending in ".1" gives
    // screenNumber 1 and so one step.
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    m_screenNumber = screenNumber;
    m_root = screens.data->root;
    m_screenSize = QSize(screens.data->width_in_pixels, screens.data->height_in_pixels);
}

// Closing the connection also makes the server destroy the windows created over it, such as the
// one from coverScreen().
XClient::~XClient() {
    xcb_disconnect(m_connection);
}

// The 0 (only_if_exists) lets the server create an atom that nobody has named yet, so
// XCB_ATOM_NONE comes back only when the request itself fails.
std::uint32_t XClient::atom(const char* name) {
    const auto reply = owned(xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

// Reads at most 1024 units of four bytes, so 4096 bytes; a longer value is cut there. A property
// that is absent or of another type has a reply without a value, which gives an empty string.
QString XClient::property(std::uint32_t window, std::uint32_t name, std::uint32_t type) {
    const auto reply = owned(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 1024), nullptr));
    if (!reply) {
        return {};
    }
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

QString XClient::windowClass(std::uint32_t window) {
    // The instance name and the class name, each ended by a NUL.
    const QStringList names = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)
                                  .split(QChar(u'\0'), Qt::SkipEmptyParts);
    // "app\0App\0" splits into "app", "App" and an empty last part, which is skipped. Anything but
    // two names left, such as an unset property, gives an empty string.
    return names.size() == 2 ? names[1] : QString();
}

// By ICCCM a window manager owns the selection WM_Sn of its screen, WM_S0 on screen 0. The answer
// is asked for anew on each call, so it follows a manager that starts or ends.
bool XClient::hasWindowManager() {
    const std::string selection = "WM_S" + std::to_string(m_screenNumber);
    const auto reply = owned(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, atom(selection.c_str())), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

// Searches level by level from a child of the root. With a frame that holds a wrapper that holds
// the program's window, the levels are the frame, the wrapper, then the window, found at depth 2.
// Depths 0 to 3 are looked at; when none has a state, the child itself is the answer.
std::uint32_t XClient::clientIn(std::uint32_t child) {
    // A window manager sets WM_STATE on the program's window it manages and on none of its own
    // frames; without one, nothing has it, and the root's child is the program's.
    std::vector<std::uint32_t> level{child};
    for (int depth = 0; depth < frameDepth && !level.empty(); ++depth) {
        std::vector<std::uint32_t> below;
        for (const std::uint32_t window : level) {
            // Where setWmState() has written the state without a manager, the root's child carries
            // it and is returned at depth 0, the same answer as without a state.
            if (wmState(window) != 0) {
                return window;
            }
            const auto tree = owned(
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
            if (tree) {
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                below.insert(below.end(), children,
                             children + xcb_query_tree_children_length(tree.get()));
            }
        }
        level = std::move(below);
    }
    return child;
}

// The server lists children from the bottom of the stack to the top and the result keeps that
// order, so the last viewable entry is the topmost window. Unmapped windows are listed too.
std::vector<XClient::Window> XClient::topLevelWindows() {
    std::vector<Window> windows;
    const auto tree =
        owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree) {
        return windows;
    }
    const std::uint32_t utf8 = atom("UTF8_STRING");
    const std::uint32_t netName = atom("_NET_WM_NAME");
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        Window window{.id = clientIn(children[i])};
        const auto attributes = owned(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window.id), nullptr));
        const auto geometry = owned(xcb_get_geometry_reply(
            m_connection, xcb_get_geometry(m_connection, window.id), nullptr));
        // The geometry's own position is relative to the parent, which may be a frame. Translating
        // the window's origin to the root gives the place on the screen that click() needs.
        const auto onScreen = owned(xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window.id, m_root, 0, 0),
            nullptr));
        if (!attributes || !geometry || !onScreen) {
            continue;  // gone meanwhile
        }
        // Viewable: mapped, and so is the frame around it.
        window.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        window.geometry =
            QRect(onScreen->dst_x, onScreen->dst_y, geometry->width, geometry->height);
        window.title = property(window.id, netName, utf8);
        if (window.title.isEmpty()) {
            window.title = property(window.id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        }
        windows.push_back(window);
    }
    return windows;
}

// If several viewable windows share the title, the lowest in the stack is returned.
std::optional<XClient::Window> XClient::shownWindow(const QString& title) {
    for (const auto& window : topLevelWindows()) {
        if (window.viewable && window.title == title) {
            return window;
        }
    }
    return std::nullopt;
}

// Not being viewable is not enough, as a window that was never mapped is not viewable either; the
// iconic state tells the two apart.
std::optional<XClient::Window> XClient::minimisedWindow(const QString& title) {
    for (const auto& window : topLevelWindows()) {
        if (!window.viewable && window.title == title && wmState(window.id) == iconicState) {
            return window;
        }
    }
    return std::nullopt;
}

// This may also be the protocol's special value for focus that follows the pointer (1), which is
// no window's id.
std::uint32_t XClient::focusedWindow() {
    const auto reply =
        owned(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    return reply ? reply->focus : std::uint32_t{XCB_WINDOW_NONE};
}

// The picture has the window's full size, even where part of it lies off the screen. It is null
// when the window is gone or wholly off the screen, when the server refuses the request, or when
// the depth is not 24, so callers check it or poll.
QImage XClient::image(std::uint32_t window) {
    const auto geometry = owned(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    const auto onScreen = owned(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!geometry || !onScreen) {
        return {};
    }
    // The X server gives only what lies on the screen: beside a window manager, a window as
    // large as the screen reaches past it by the frame's title. The rest stays black.
    const QRect whole(onScreen->dst_x, onScreen->dst_y, geometry->width, geometry->height);
    const QRect shown = whole.intersected(QRect(QPoint(), m_screenSize));
    if (shown.isEmpty()) {
        return {};
    }
    // The visible part's offset inside the window: a window at x = -10 gives from.x() = 10, and
    // its first ten columns stay black.
    const QPoint from = shown.topLeft() - whole.topLeft();
    const auto reply = owned(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                      static_cast<std::int16_t>(from.x()), static_cast<std::int16_t>(from.y()),
                      static_cast<std::uint16_t>(shown.width()),
                      static_cast<std::uint16_t>(shown.height()), ~0u),
        nullptr));
    if (!reply || reply->depth != 24) {
        return {};
    }
    // Depth 24 in 32-bit pixels, blue first: Qt's RGB32 on a little-endian machine.
    const QImage view(xcb_get_image_data(reply.get()), shown.width(), shown.height(),
                      shown.width() * 4, QImage::Format_RGB32);
    // The view only borrows the reply's memory, which is freed on return, so the pixels are copied
    // out in both cases.
    if (shown == whole) {
        return view.copy();
    }
    QImage image(whole.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = 0; y < view.height(); ++y) {
        std::memcpy(image.scanLine(from.y() + y) + from.x() * 4, view.constScanLine(y),
                    static_cast<std::size_t>(view.width()) * 4);
    }
    return image;
}

// Asks the program to close its window by the WM_DELETE_WINDOW protocol, so it goes through its
// own closing code instead of losing the window. Returns once the message is sent, not once the
// window has gone.
void XClient::requestClose(std::uint32_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // No event mask: the event goes to the client that made the window.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(m_connection);
}

// Takes root coordinates, so a point inside a window needs the window's top left added. The
// pointer moves first because the press and release carry no position and land wherever it is. The
// 0 after XCB_MOTION_NOTIFY makes the motion absolute, and the 1 is the first button.
void XClient::click(QPoint screenPosition) {
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                        static_cast<std::int16_t>(screenPosition.x()),
                        static_cast<std::int16_t>(screenPosition.y()), 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0,
                        0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0,
                        0, 0);
    xcb_flush(m_connection);
}

// Gives 0 when the window has no WM_STATE or has gone. The length is counted in bytes, so 4 is the
// one 32-bit state read here; the icon window after it is ignored.
std::uint32_t XClient::wmState(std::uint32_t window) {
    const std::uint32_t wmStateAtom = atom("WM_STATE");
    const auto reply = owned(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, wmStateAtom, wmStateAtom, 0, 2),
        nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return 0;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

// Normally the window manager writes this property, so it is called only where there is none. It
// does not flush; the callers' sync() sends it.
void XClient::setWmState(std::uint32_t window, std::uint32_t state) {
    // ICCCM 4.1.3.1: the state and the icon window (none).
    const std::uint32_t value[] = {state, XCB_WINDOW_NONE};
    const std::uint32_t wmState = atom("WM_STATE");
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2,
                        value);
}

// The server handles one connection's requests in order, so when this reply arrives, those sent
// before it have been carried out. The focus itself is not used.
void XClient::sync() {
    owned(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

// Checks before it looks at the clock, so a window already in the state returns true at once;
// otherwise it polls every 10 ms for up to managerTime.
bool XClient::waitForWmState(std::uint32_t window, std::uint32_t state) {
    const auto deadline = std::chrono::steady_clock::now() + managerTime;
    while (wmState(window) != state) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void XClient::minimise(std::uint32_t window) {
    if (hasWindowManager()) {
        // ICCCM 4.1.4: a program asks for its window to be iconified with this message.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_CHANGE_STATE");
        event.data.data32[0] = iconicState;
        // Sent to the root with the substructure masks, because the window manager is the client
        // that listens for those there. The window itself is named in the event.
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(m_connection);
        waitForWmState(window, iconicState);
        return;
    }
    xcb_unmap_window(m_connection, window);
    setWmState(window, iconicState);
    // So that the window is off the screen when this returns.
    sync();
}

void XClient::restore(std::uint32_t window) {
    if (hasWindowManager()) {
        // ICCCM 4.1.4: mapping an iconic window asks for its normal state.
        xcb_map_window(m_connection, window);
        xcb_flush(m_connection);
        waitForWmState(window, normalState);
        return;
    }
    // Undoes the direct path of minimise(): without the state change, the window would be on the
    // screen and still marked iconic.
    setWmState(window, normalState);
    xcb_map_window(m_connection, window);
    sync();
}

// Also moves the window to the origin, or its frame's place as the manager decides. Returns the
// size the window really has, which can differ from the one asked for, or an invalid size if it
// has gone.
QSize XClient::resize(std::uint32_t window, QSize size) {
    // The server reads the values in the order of the mask's bits: x, y, width, height.
    const std::uint32_t values[] = {0, 0, static_cast<std::uint32_t>(size.width()),
                                    static_cast<std::uint32_t>(size.height())};
    xcb_configure_window(m_connection, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    sync();
    const auto sizeNow = [&] {
        const auto geometry = owned(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
        return geometry ? QSize(geometry->width, geometry->height) : QSize();
    };
    // A window manager takes the request in its own time, and may grant less.
    const auto deadline = std::chrono::steady_clock::now() + managerTime;
    // Without a manager the sync() above is enough and the loop is not entered.
    while (hasWindowManager() && sizeNow() != size && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return sizeNow();
}

// Puts a window over the whole screen and gives it the focus, so that a test can see another
// window being raised above it. It stays until the connection closes.
std::uint32_t XClient::coverScreen() {
    const std::uint32_t window = xcb_generate_id(m_connection);
    const std::uint32_t black = 0;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0,
                      static_cast<std::uint16_t>(m_screenSize.width()),
                      static_cast<std::uint16_t>(m_screenSize.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL,
                      &black);
    xcb_map_window(m_connection, window);
    // The server refuses the focus to a window that is not viewable, so the mapping has to come
    // first.
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    // A round trip, so that the window is on top and focused when this returns.
    owned(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    return window;
}
