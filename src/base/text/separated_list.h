#pragma once

#include <string>
#include <string_view>
#include <vector>

// Texts kept in one text, between separators.
namespace SeparatedList {

// The parts between the separators; the empty text holds no part, not one empty part.
std::vector<std::string> split(std::string_view text, char separator);
std::string join(const std::vector<std::string>& parts, char separator);

}  // namespace SeparatedList
