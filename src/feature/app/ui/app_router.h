#pragma once

#include <vector>

#include "view/router/route.h"

class ProviderContainer;

// The route table of the application; the first location is "/".
//
// Arguments: "/message" takes the pushed message, "/routing-rule-url" a URLRuleParam,
// "/geo-rule-detail" a GeoRuleDetailArgs, "/add-server" optionally a QString link for the import
// field. The screens take their services from `container`, read when a page is made. A route whose
// screen is not part of the application yet shows a page that names it.
namespace AppRouter {

inline constexpr auto initialLocation = "/";

std::vector<Route> routes(ProviderContainer& container);

}  // namespace AppRouter
