#pragma once

#include <string>
#include <vector>

#include "core/model/domain.h"

// The sites through which the core checks an idle connection: the user's active check sites, the
// connectivity checks first, as the site checker has them; when they name fewer than two hosts,
// the built-in connectivity checks fill in, so that one site that is down or blocked behind the
// server never decides alone. Each as a URL, each host once.
namespace ConnectionCheckSites {

inline constexpr std::size_t wanted = 2;

std::vector<std::string> choose(const std::vector<Domain>& preliminary,
                                const std::vector<Domain>& others,
                                const std::vector<Domain>& builtIn);

}  // namespace ConnectionCheckSites
