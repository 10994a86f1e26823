#pragma once

#include <string_view>

// Where the preference store keeps its values: one JSON object in the application-support folder,
// each member named by the key behind a fixed prefix. The start-up health check backs the file up
// beside it.
namespace PreferenceFile {

inline constexpr std::string_view fileName = "shared_preferences.json";
inline constexpr std::string_view backupFileName = "shared_preferences.backup";
inline constexpr std::string_view memberPrefix = "skarnelio.";

}  // namespace PreferenceFile
