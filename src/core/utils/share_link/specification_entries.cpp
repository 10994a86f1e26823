/*
 * Reads optional values out of a specification and splits lists. optional keeps an empty value,
 * nonEmpty treats it as missing, and flag builds on nonEmpty; the strings returned are copies.
 */
#include "core/utils/share_link/specification_entries.h"

namespace SpecificationEntries {

std::optional<std::string> optional(const SpecificationMap& specification, std::string_view key) {
    const std::string* value = specification.find(key);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

std::optional<std::string> nonEmpty(const SpecificationMap& specification, std::string_view key) {
    const std::string* value = specification.find(key);
    return value && !value->empty() ? std::optional<std::string>(*value) : std::nullopt;
}

std::optional<bool> flag(const SpecificationMap& specification, std::string_view key) {
    const auto value = nonEmpty(specification, key);
    if (!value) {
        return std::nullopt;
    }
    // Any other text, "TRUE" and "yes" included, is false rather than missing.
    return *value == "true" || *value == "1";
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    while (true) {
        const auto end = text.find(separator);
        // Empty parts are kept: "a,,b" split at "," gives three parts, and an empty text gives one
        // empty part.
        parts.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(end + 1);
    }
}

}  // namespace SpecificationEntries
