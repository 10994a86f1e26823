#include "platform/linux/gnome_proxy_settings.h"

#include <cstdio>

#include "base/errors/errors.h"
#include "base/json/strict_json.h"

namespace {

const std::string root = GnomeProxySettings::rootSchema;
const std::string http = root + ".http";
const std::string https = root + ".https";
const std::string ftp = root + ".ftp";
const std::string socks = root + ".socks";

bool isProxySchema(const std::string& schema) {
    return schema == root || schema.starts_with(root + ".");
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
    GnomeProxySettings local = *this;
    const std::string host = gvariantString(CustomProxyManager::proxyHost);
    const std::string portText = std::to_string(port);
    local.set(http, "host", host);
    local.set(http, "port", portText);
    local.set(http, "use-authentication", credentials ? "true" : "false");
    local.set(http, "authentication-user", gvariantString(credentials ? credentials->user : ""));
    local.set(http, "authentication-password",
              gvariantString(credentials ? credentials->password : ""));
    local.set(https, "host", credentials ? gvariantString("") : host);
    local.set(https, "port", credentials ? "0" : portText);
    for (const std::string& other : {ftp, socks}) {
        local.set(other, "host", gvariantString(""));
        local.set(other, "port", "0");
    }
    local.set(root, "use-same-proxy", "true");
    local.set(root, "mode", gvariantString("manual"));
    return local;
}

bool GnomeProxySettings::pointAtLocalProxy(int port) const {
    return value(root, "mode") == gvariantString("manual") &&
           value(http, "host") == gvariantString(CustomProxyManager::proxyHost) &&
           value(http, "port") == std::to_string(port);
}

GnomeProxySettings GnomeProxySettings::withoutProxy() const {
    GnomeProxySettings none = *this;
    none.set(root, "mode", gvariantString("none"));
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
