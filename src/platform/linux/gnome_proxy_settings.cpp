/*
 * Holds the desktop's proxy settings as a map from schema and key to GVariant text and derives
 * other sets from it; nothing here touches the desktop. withLocalProxy and withoutProxy overwrite
 * entries in a copy, changesTo turns the difference between two maps into the writes that
 * GSettingsProxyStore::apply takes, and toText and fromText carry a map through JSON. Values are
 * compared as text, so two spellings of one value count as different.
 */
#include "platform/linux/gnome_proxy_settings.h"

#include <cstdio>

#include "base/errors/errors.h"
#include "base/json/strict_json.h"

namespace {

// Has to stay above the four names built from it: the strings of one source file are initialised
// from top to bottom.
const std::string proxySchema = GnomeProxySettings::rootSchema;
const std::string httpSchema = proxySchema + ".http";
const std::string httpsSchema = proxySchema + ".https";
const std::string ftpSchema = proxySchema + ".ftp";
const std::string socksSchema = proxySchema + ".socks";

// The dot keeps out a schema that merely begins alike: "org.gnome.system.proxy.http" passes,
// "org.gnome.system.proxyx" does not.
bool isProxySchema(const std::string& schema) {
    return schema == proxySchema || schema.starts_with(proxySchema + ".");
}

}  // namespace

std::string gvariantString(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

GnomeProxySettings GnomeProxySettings::fromText(std::string_view text) {
    const Json object = StrictJson::parseObject(text);
    GnomeProxySettings settings;
    for (const auto& [schema, values] : object.items()) {
        if (!isProxySchema(schema) || !values.is_object()) {
            throw FormatError("the kept proxy settings hold a member that is no proxy schema");
        }
        for (const auto& [key, value] : values.items()) {
            if (!value.is_string()) {
                throw FormatError("a kept proxy setting is not a text");
            }
            settings.set(schema, key, value.get<std::string>());
        }
    }
    return settings;
}

std::string GnomeProxySettings::toText() const {
    Json object = Json::object();
    for (const auto& [where, value] : m_values) {
        object[where.first][where.second] = value;
    }
    return object.dump();
}

GnomeProxySettings GnomeProxySettings::withLocalProxy(
    int port, const std::optional<CustomProxyManager::Credentials>& credentials) const {
    // Starting from a copy keeps the keys not named below, so that changesTo does not reset them.
    GnomeProxySettings local = *this;
    const std::string host = gvariantString(CustomProxyManager::proxyHost);
    const std::string portText = std::to_string(port);
    local.set(httpSchema, "host", host);
    local.set(httpSchema, "port", portText);
    // Without credentials the three authentication keys are still written, so that a user name and
    // password of the user's own proxy are not left beside the local address.
    local.set(httpSchema, "use-authentication", credentials ? "true" : "false");
    local.set(httpSchema, "authentication-user",
              gvariantString(credentials ? credentials->user : ""));
    local.set(httpSchema, "authentication-password",
              gvariantString(credentials ? credentials->password : ""));
    local.set(httpsSchema, "host", credentials ? gvariantString("") : host);
    local.set(httpsSchema, "port", credentials ? "0" : portText);
    for (const std::string& other : {ftpSchema, socksSchema}) {
        local.set(other, "host", gvariantString(""));
        local.set(other, "port", "0");
    }
    local.set(proxySchema, "use-same-proxy", "true");
    local.set(proxySchema, "mode", gvariantString("manual"));
    return local;
}

bool GnomeProxySettings::pointAtLocalProxy(int port) const {
    // A key that is not set yields no value, which equals no text, so the answer is then false.
    // The HTTPS entry is not looked at, because it depends on whether credentials were given.
    return value(proxySchema, "mode") == gvariantString("manual") &&
           value(httpSchema, "host") == gvariantString(CustomProxyManager::proxyHost) &&
           value(httpSchema, "port") == std::to_string(port);
}

GnomeProxySettings GnomeProxySettings::withoutProxy() const {
    GnomeProxySettings none = *this;
    none.set(proxySchema, "mode", gvariantString("none"));
    return none;
}

std::vector<GnomeProxySettings::Write> GnomeProxySettings::changesTo(
    const GnomeProxySettings& target) const {
    std::vector<Write> writes;
    for (const auto& [where, value] : target.m_values) {
        const auto current = m_values.find(where);
        if (current == m_values.end() || current->second != value) {
            writes.push_back({where.first, where.second, value});
        }
    }
    // Keys that only the current settings hold become resets. From mode 'none' and port 8080 to a
    // target with just mode 'manual', the result is one write of the mode and one reset of the
    // port; equal settings give an empty list.
    for (const auto& [where, value] : m_values) {
        if (!target.m_values.contains(where)) {
            writes.push_back({where.first, where.second, std::nullopt});
        }
    }
    return writes;
}

std::optional<std::string> GnomeProxySettings::value(const std::string& schema,
                                                     const std::string& key) const {
    const auto found = m_values.find({schema, key});
    return found == m_values.end() ? std::nullopt : std::optional(found->second);
}

void GnomeProxySettings::set(const std::string& schema, const std::string& key, std::string value) {
    m_values[{schema, key}] = std::move(value);
}
