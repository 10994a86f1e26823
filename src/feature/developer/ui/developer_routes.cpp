/*
 * Gathers the routes of the developer pages into one list, each page supplying its own path and
 * factory through its getRoute. No page is built here: each route keeps a reference to the
 * container and makes its page when its builder runs, so the container must outlive the list.
 */
#include "feature/developer/ui/developer_routes.h"

#include "feature/developer/ui/database_viewer_page.h"
#include "feature/developer/ui/debug_overlay_page.h"
#include "feature/developer/ui/log_file_page.h"
#include "feature/developer/ui/log_page.h"
#include "feature/developer/ui/skn_vpn_generator_page.h"
#include "feature/developer/ui/telnet_tester_page.h"
#include "feature/developer/ui/websocket_page.h"

namespace DeveloperRoutes {

std::vector<Route> routes(ProviderContainer& container) {
    return {
        DebugOverlayPage::getRoute(container),    LogPage::getRoute(container),
        LogFilePage::getRoute(container),         TelnetTesterPage::getRoute(container),
        SKNVpnGeneratorPage::getRoute(container), WebsocketPage::getRoute(container),
        DatabaseViewerPage::getRoute(container),
    };
}

}  // namespace DeveloperRoutes
