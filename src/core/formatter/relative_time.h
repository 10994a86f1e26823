#pragma once

#include <chrono>
#include <string>

// "a moment ago", "5 minutes ago", "about an hour ago", "3 days ago" … in English, for the
// time since an instant; a time in the future reads as "a moment ago".
namespace RelativeTime {

std::string since(std::chrono::system_clock::time_point then,
                  std::chrono::system_clock::time_point now);

}  // namespace RelativeTime
