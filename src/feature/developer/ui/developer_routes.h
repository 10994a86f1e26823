#pragma once

#include <vector>

#include "view/router/route.h"

class ProviderContainer;

// The routes of the developer page and of the pages it opens.
namespace DeveloperRoutes {

std::vector<Route> routes(ProviderContainer& container);

}  // namespace DeveloperRoutes
