/*
 * Plays a desktop panel's tray over a plain xcb connection. The constructor makes the window,
 * claims the tray selection and announces it; after that nothing runs on its own. Dock requests
 * wait in the connection's queue until dockedIcons() drains it and passes each to dock(), which
 * moves the icon's window into the tray. A test therefore calls dockedIcons() again, letting the
 * client run in between, until the icon appears.
 */
#include "feature/app/ui/xembed_tray_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <xcb/xcb.h>

namespace {

// From the system tray and XEmbed protocols.
constexpr std::uint32_t requestDock = 0;
// Compared or sent in data32[1] like requestDock, but in _XEMBED messages; the equal values belong
// to different protocols.
constexpr std::uint32_t embeddedNotify = 0;

// xcb allocates replies and events with malloc, so they must be freed with free, not delete.
struct Free {
    void operator()(void* pointer) const { std::free(pointer); }
};

template <typename T>
std::unique_ptr<T, Free> owned(T* reply) {
    return std::unique_ptr<T, Free>(reply);
}

}  // namespace

XEmbedTrayHost::XEmbedTrayHost() {
    m_connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even on failure, and that object must be
    // disconnected too. The destructor does not run when a constructor throws, so each failing
    // path here disconnects by itself.
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        throw std::runtime_error("cannot connect to the X display");
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    // The values must stand in the order of their mask bits, the background before the event mask.
    // Substructure events are what bring the destroy notices of docked icons to dockedIcons().
    const std::uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0,
                      8 * iconSide, iconSide, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(m_connection, m_window);
    m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
    m_xembed = atom("_XEMBED");
    const std::uint32_t selection = atom("_NET_SYSTEM_TRAY_S0");
    xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
    // Setting the owner gives no reply, so the server is asked who holds the selection now. The
    // announcement below goes out only once that is this window.
    const auto owner = owned(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, selection), nullptr));
    if (!owner || owner->owner != m_window) {
        xcb_disconnect(m_connection);
        throw std::runtime_error("another tray holds the selection");
    }
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = screen->root;
    manager.type = atom("MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = m_window;
    xcb_send_event(m_connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&manager));
    // Requests are buffered and nothing after this waits for a reply, so without the flush the
    // announcement could stay unsent.
    xcb_flush(m_connection);
}

XEmbedTrayHost::~XEmbedTrayHost() {
    xcb_disconnect(m_connection);
}

// Creates the atom if the server has none of that name; a failed request gives XCB_ATOM_NONE.
std::uint32_t XEmbedTrayHost::atom(const char* name) {
    const auto reply = owned(xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

const std::vector<std::uint32_t>& XEmbedTrayHost::dockedIcons() {
    while (auto event = owned(xcb_poll_for_event(m_connection))) {
        // The top bit marks events sent by another client, as dock requests are: 161 & 0x7F = 33,
        // XCB_CLIENT_MESSAGE.
        const auto type = event->response_type & 0x7F;
        if (type == XCB_DESTROY_NOTIFY) {
            // An icon whose window goes leaves the tray, as on a panel.
            const auto* destroyed =
                reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get());
            std::erase(m_icons, destroyed->window);
            continue;
        }
        if (type != XCB_CLIENT_MESSAGE) {
            continue;
        }
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
        if (message->type == m_opcode && message->data.data32[1] == requestDock) {
            dock(message->data.data32[2]);
        }
    }
    return m_icons;
}

void XEmbedTrayHost::dock(std::uint32_t icon) {
    // A repeated request neither moves the icon nor notifies it again.
    if (std::find(m_icons.begin(), m_icons.end(), icon) != m_icons.end()) {
        return;
    }
    // With two icons docked, the next is placed at 2 * 32 = 64.
    const auto x = static_cast<std::int16_t>(m_icons.size() * iconSide);
    // So that the icon's window outlives this tray, as it outlives a panel that ends.
    xcb_change_save_set(m_connection, XCB_SET_MODE_INSERT, icon);
    xcb_reparent_window(m_connection, icon, m_window, x, 0);
    const std::uint32_t size[] = {iconSide, iconSide};
    xcb_configure_window(m_connection, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    xcb_map_window(m_connection, icon);
    xcb_client_message_event_t embedded{};
    embedded.response_type = XCB_CLIENT_MESSAGE;
    embedded.format = 32;
    embedded.window = icon;
    embedded.type = m_xembed;
    embedded.data.data32[0] = XCB_CURRENT_TIME;
    embedded.data.data32[1] = embeddedNotify;
    embedded.data.data32[3] = m_window;
    xcb_send_event(m_connection, 0, icon, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&embedded));
    // Polling for events does not send buffered requests, so they are pushed out here.
    xcb_flush(m_connection);
    m_icons.push_back(icon);
}
