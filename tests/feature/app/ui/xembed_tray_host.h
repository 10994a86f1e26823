#pragma once

#include <cstdint>
#include <vector>

struct xcb_connection_t;

// A system tray of the test's own on the X server of DISPLAY, as a desktop's panel has one: it
// takes the tray selection of screen 0, says so to every client (the MANAGER message) and embeds
// each icon that asks to dock (the XEmbed system tray protocol), side by side in its window, each
// once; an icon whose window is destroyed leaves it.
// It holds the tray until it goes.
class XEmbedTrayHost final {
public:
    XEmbedTrayHost();
    ~XEmbedTrayHost();
    XEmbedTrayHost(const XEmbedTrayHost&) = delete;
    XEmbedTrayHost& operator=(const XEmbedTrayHost&) = delete;

    // Handles the requests that arrived and gives the windows docked so far, in order.
    const std::vector<std::uint32_t>& dockedIcons();
    // The tray's own window, which shows the icons.
    std::uint32_t window() const { return m_window; }

    static constexpr int iconSide = 32;

private:
    std::uint32_t atom(const char* name);
    void dock(std::uint32_t icon);

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_window = 0;
    std::uint32_t m_opcode = 0;
    std::uint32_t m_xembed = 0;
    std::vector<std::uint32_t> m_icons;
};
