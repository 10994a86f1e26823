#pragma once

// The update information the update check downloads: the newest release, whether it is required,
// its release notes by language and its download links by platform.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/ordered_map.hpp>

#include "base/json/strict_json.h"

// One platform's download links.
struct AppDownloadUrl {
    std::string os;  // the desktop build takes the entry of "windows"
    std::string store;
    std::string direct;

    // All or nothing: three texts.
    static AppDownloadUrl fromJson(const Json& object);
    Json toJson() const;

    bool operator==(const AppDownloadUrl&) const = default;
};

std::string toString(const AppDownloadUrl& url);

struct UpdateApp {
    using Descriptions = nlohmann::ordered_map<std::string, std::string>;

    std::string version;
    std::int64_t buildVersion = 0;
    bool required = false;
    Descriptions description;  // release notes by two-letter language code, in JSON order
    std::vector<AppDownloadUrl> urls;

    // All or nothing: every key is required, "buildVersion" any number (its fraction dropped),
    // "description" an object of texts, "urls" an array of objects.
    static UpdateApp fromJson(const Json& object);
    Json toJson() const;

    // The release notes in the language of the default locale (Utils::localeLanguage), else the
    // English ones, else nothing. Defined beside Utils (core/utils/update_app_translation.cpp),
    // which the model does not include.
    std::optional<std::string> getDescriptionTranslation() const;

    std::string toString() const;

    bool operator==(const UpdateApp&) const = default;
};

template <>
struct std::hash<AppDownloadUrl> {
    std::size_t operator()(const AppDownloadUrl& url) const noexcept;
};

template <>
struct std::hash<UpdateApp> {
    std::size_t operator()(const UpdateApp& update) const noexcept;
};
