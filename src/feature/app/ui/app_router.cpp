/*
 * Assembles the route table in two steps: first the fixed list of screens, each giving its own
 * Route for the container, then whatever routes the developer module returns. A new screen needs
 * its getRoute entry in the list here, while developer pages are added in their own module.
 */
#include "feature/app/ui/app_router.h"

#include "feature/add_server/ui/add_server_screen.h"
#include "feature/app_update/ui/app_update_screen.h"
#include "feature/developer/ui/developer_routes.h"
#include "feature/home/ui/home_screen.h"
#include "feature/info/ui/about_screen.h"
#include "feature/info/ui/privacy_screen.h"
#include "feature/info/ui/remote_message_screen.h"
#include "feature/personal_servers/ui/personal_vpns_screen.h"
#include "feature/settings/ui/country_rules_list_screen.h"
#include "feature/settings/ui/country_rules_screen.h"
#include "feature/settings/ui/geo_rule_detail_screen.h"
#include "feature/settings/ui/settings_screen.h"
#include "feature/settings/ui/site_checker_screen.h"
#include "feature/settings/ui/url_rule_screen.h"
#include "feature/subscription/ui/subscription_form.h"
#include "feature/subscription/ui/subscription_screen.h"
#include "view/ads/ads_screen.h"

namespace AppRouter {

std::vector<Route> routes(ProviderContainer& container) {
    std::vector<Route> table{
        HomeScreen::getRoute(container),
        SettingsScreen::getRoute(container),
        AboutScreen::getRoute(container),
        PrivacyScreen::getRoute(container),
        RemoteMessageScreen::getRoute(container),
        AppUpdateScreen::getRoute(container),
        SiteCheckerScreen::getRoute(container),
        SubscriptionScreen::getRoute(container),
        SubscriptionForm::getRoute(container),
        CountryRulesScreen::getRoute(container),
        CountryRulesListScreen::getRoute(container),
        URLRuleScreen::getRoute(container),
        GeoRuleDetailScreen::getRoute(container),
        AddServerScreen::getRoute(container),
        AdsScreen::getRoute(container),
        PersonalVPNsScreen::getRoute(container),
    };
    // Appended after the fixed screens, so those keep their places at the front; an empty
    // developer list leaves the table as it is.
    for (Route& route : DeveloperRoutes::routes(container)) {
        // Moved rather than copied, as the developer list is not read again here.
        table.push_back(std::move(route));
    }
    return table;
}

}  // namespace AppRouter
