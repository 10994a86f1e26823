/*
 * Converts update information between JSON and structs, with UpdateApp delegating each download
 * entry to AppDownloadUrl. Reading throws on a value that does not fit, so the caller gets no
 * half-filled object. JSON, text form and hash each name the fields by hand, so a new field has to
 * be added to each of them.
 */
#include "core/model/update_app.h"

#include "core/model/record_text.h"
#include "core/model/value_hash.h"

using namespace StrictJson;

AppDownloadUrl AppDownloadUrl::fromJson(const Json& o) {
    return AppDownloadUrl{.os = requireString(o, "os"),
                          .store = requireString(o, "store"),
                          .direct = requireString(o, "direct")};
}

Json AppDownloadUrl::toJson() const {
    Json o = Json::object();
    o["os"] = os;
    o["store"] = store;
    o["direct"] = direct;
    return o;
}

std::string toString(const AppDownloadUrl& url) {
    // The temporary lives until the end of the full expression and str() returns a new string, so
    // chaining references to it is valid.
    return RecordText("AppDownloadUrl")
        .field("os", url.os)
        .field("store", url.store)
        .field("direct", url.direct)
        .str();
}

UpdateApp UpdateApp::fromJson(const Json& o) {
    UpdateApp update{.version = requireString(o, "version"),
                     .buildVersion = requireNumberAsInt(o, "buildVersion"),
                     .required = requireBool(o, "required")};
    for (const auto& [language, text] : requireObject(o, "description").items()) {
        // ordered_map appends a new key at its end, so the notes keep the order in which items()
        // yields them.
        update.description[language] = asString(text, "description");
    }
    for (const Json& url : requireArray(o, "urls")) {
        // Checked before fromJson looks up keys in the element; one bad element rejects the whole
        // update.
        if (!url.is_object()) {
            throw TypeError("An element of \"urls\" is not an object");
        }
        update.urls.push_back(AppDownloadUrl::fromJson(url));
    }
    return update;
}

Json UpdateApp::toJson() const {
    Json o = Json::object();
    o["version"] = version;
    o["buildVersion"] = buildVersion;
    o["required"] = required;
    // Created as an object up front, so empty notes are written as {} and not null, which fromJson
    // needs to read them back. The links below start as an array for the same reason.
    Json notes = Json::object();
    for (const auto& [language, text] : description) {
        notes[language] = text;
    }
    o["description"] = notes;
    Json links = Json::array();
    for (const AppDownloadUrl& url : urls) {
        links.push_back(url.toJson());
    }
    o["urls"] = links;
    return o;
}

std::string UpdateApp::toString() const {
    return RecordText("UpdateApp")
        .field("version", version)
        .field("buildVersion", buildVersion)
        .field("required", required)
        .field("description", description)
        .field("urls", urls)
        .str();
}

std::size_t std::hash<AppDownloadUrl>::operator()(const AppDownloadUrl& u) const noexcept {
    return hashFields<AppDownloadUrl>(u.os, u.store, u.direct);
}

// Covers the same fields as the defaulted ==, as equal values must hash alike.
std::size_t std::hash<UpdateApp>::operator()(const UpdateApp& u) const noexcept {
    return hashFields<UpdateApp>(u.version, u.buildVersion, u.required, u.description, u.urls);
}
