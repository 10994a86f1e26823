#include "feature/developer/ui/developer_routes.h"

#include "feature/developer/ui/debug_overlay_page.h"
#include "feature/developer/ui/log_file_page.h"
#include "feature/developer/ui/log_page.h"

namespace DeveloperRoutes {

std::vector<Route> routes(ProviderContainer& container) {
    return {
        DebugOverlayPage::getRoute(container),
        LogPage::getRoute(container),
        LogFilePage::getRoute(container),
    };
}

}  // namespace DeveloperRoutes
