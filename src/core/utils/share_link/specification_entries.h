#pragma once

// Readings of a specification map's entries that the outbound builder shares.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/specification_map.h"

namespace SpecificationEntries {

// The entry, or nothing when the key is absent (an empty text is a value).
std::optional<std::string> optional(const SpecificationMap& specification, std::string_view key);
// The entry, or nothing when it is absent or empty.
std::optional<std::string> nonEmpty(const SpecificationMap& specification, std::string_view key);
// Whether a flag entry says yes: links write "true" or "1". Nothing when the entry is absent or
// empty, so that a default can apply.
std::optional<bool> flag(const SpecificationMap& specification, std::string_view key);
// The parts between the separators, untrimmed; one part for a text without separator.
std::vector<std::string> split(std::string_view text, char separator);

}  // namespace SpecificationEntries
