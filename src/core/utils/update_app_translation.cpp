/*
 * Looks the description up by the user's language, then by "en", and gives nothing when the map
 * holds neither.
 */
#include "core/model/update_app.h"
#include "core/utils/utils.h"

std::optional<std::string> UpdateApp::getDescriptionTranslation() const {
    if (const auto it = description.find(Utils::localeLanguage()); it != description.end()) {
        return it->second;
    }
    if (const auto it = description.find("en"); it != description.end()) {
        return it->second;
    }
    return std::nullopt;
}
