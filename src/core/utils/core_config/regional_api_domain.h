#pragma once

#include <string_view>

// Google's API domain for mainland China answers only from there. Configurations resolve it as
// the global domain and send it through the proxy when the route country is China.
namespace RegionalApiDomain {

inline constexpr std::string_view regional = "googleapis.cn";
inline constexpr std::string_view global = "googleapis.com";

}  // namespace RegionalApiDomain
