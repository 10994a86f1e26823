/*
 * Checks which entries a server row's menu offers and that each one runs its own callback. The
 * first test goes through a table of owner, protocol and view, and compares the entries by object
 * name. The second triggers a full menu and compares what the callbacks recorded.
 */
#include "feature/home/servers/ui/server_row_menu.h"

#include <gtest/gtest.h>
#include <QMenu>

#include "view/view_test_window.h"

namespace {

// Object names are compared, not the visible texts, so wording does not matter. A null menu gives
// an empty list, and separators are left out.
std::vector<std::string> entries(const QMenu* menu) {
    std::vector<std::string> names;
    if (!menu) {
        return names;
    }
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            names.push_back(action->objectName().toStdString());
        }
    }
    return names;
}

}  // namespace

// The six actions of an own row in their order; edit is kept from a server of the own encrypted
// format outside the debug view, and only the debug view copies a row's full text.
TEST(ServerRowMenu, EntriesByOwnerProtocolAndView) {
    installTheme();
    const std::vector<std::string> six = {"test", "qrCode", "copy", "share", "edit", "delete"};
    struct Case {
        const char* name;
        VPNProtocol protocol;
        bool own;
        bool debugView;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"own", VPNProtocol::vmess, true, false, six},
        {"own, own format",
         VPNProtocol::skarnelio,
         true,
         false,
         {"test", "qrCode", "copy", "share", "delete"}},
        {"own, own format, debug",
         VPNProtocol::skarnelio,
         true,
         true,
         {"test", "qrCode", "copy", "share", "edit", "delete", "copyDetails"}},
        {"other", VPNProtocol::vmess, false, false, {}},
        {"other, debug", VPNProtocol::vmess, false, true, {"copyDetails"}},
    };
    for (const Case& c : cases) {
        VpnWithStatus row;
        row.vpn.id = "x";
        // The owner is the same in every case; what varies is the flag handed to make().
        row.vpn.owner = "someone";
        row.vpn.protocol = c.protocol;
        const auto menu = ServerRowMenu::make(row, c.own, c.debugView, {}, nullptr);
        EXPECT_EQ(entries(menu.get()), c.entries) << c.name;
        // With nothing to offer, make() must return null and not an empty menu; entries() gives an
        // empty list for both, so the line above cannot tell them apart.
        EXPECT_EQ(menu == nullptr, c.entries.empty()) << c.name;
    }
}

TEST(ServerRowMenu, AnEntryRunsItsActionWithTheRow) {
    installTheme();
    VpnWithStatus row;
    row.vpn.id = "mine";
    std::vector<std::string> ran;
    // Each callback appends its label and the row's id, such as "qr:mine", to the shared list. The
    // parentheses make a std::string first, since two C strings cannot be added.
    const auto record = [&](const char* what) {
        return [&ran, what](const VpnWithStatus& r) { ran.push_back(what + (":" + *r.vpn.id)); };
    };
    // Own and debug view are both on, so that all seven entries are present.
    const auto menu = ServerRowMenu::make(row, true, true,
                                          {.test = record("test"),
                                           .qrCode = record("qr"),
                                           .copy = record("copy"),
                                           .share = record("share"),
                                           .edit = record("edit"),
                                           .remove = record("delete"),
                                           .copyDetails = record("details")},
                                          nullptr);
    // Triggering in menu order lets one comparison check the order, the wiring and that each
    // callback ran once.
    for (QAction* action : menu->actions()) {
        action->trigger();
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"test:mine", "qr:mine", "copy:mine", "share:mine",
                                             "edit:mine", "delete:mine", "details:mine"}));
}
