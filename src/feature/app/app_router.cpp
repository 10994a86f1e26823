/*
 * Builds the route table by asking each screen for its own Route and passing it the container. A
 * path without a screen gets its Route from planned, whose page shows only a name and, if one was
 * passed, a link.
 */
#include "feature/app/app_router.h"

#include <any>

#include "core/view/ads/ads_screen.h"
#include "core/view/router/message_page.h"
#include "feature/app_update/ui/app_update_screen.h"
#include "feature/connections/ui/add_server_screen.h"
#include "feature/home/ui/home_screen.h"
#include "feature/info/ui/privacy_screen.h"
#include "feature/info/ui/remote_message_screen.h"
#include "feature/settings/ui/country_rules_list_screen.h"
#include "feature/settings/ui/country_rules_screen.h"
#include "feature/settings/ui/geo_rule_detail_screen.h"
#include "feature/settings/ui/settings_screen.h"
#include "feature/settings/ui/site_checker_screen.h"
#include "feature/settings/ui/url_rule_screen.h"
#include "feature/subscription/ui/subscription_form.h"
#include "feature/subscription/ui/subscription_screen.h"

namespace AppRouter {

namespace {

// The stand-in page of a route whose screen comes later.
Route planned(const char* path, const char* name) {
    // Serves as both the route's name and the page's text, and is captured by value because the
    // builder runs after this call has returned.
    const QString title = QString::fromLatin1(name);
    return Route{QString::fromLatin1(path), title, [title](const std::any& extra) -> QWidget* {
                     QString text = title;
                     // The pointer form of any_cast gives null for an empty or differently typed
                     // argument instead of throwing. With the title "about" and the QString "x"
                     // the page reads "about", then "x" on a second line.
                     if (const auto* link = std::any_cast<QString>(&extra)) {
                         text += QStringLiteral("\n") + *link;
                     }
                     // Made anew on each call and without a parent, so the caller takes it over.
                     return new MessagePage(text);
                 }};
}

}  // namespace

std::vector<Route> routes(ProviderContainer& container) {
    return {
        HomeScreen::getRoute(container),
        SettingsScreen::getRoute(container),
        planned("/about", "about"),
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
    };
}

}  // namespace AppRouter
