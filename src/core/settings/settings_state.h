#pragma once

// The user's settings: one immutable record, replaced by a modified copy on every edit. The core
// configuration builder, the connection engine and the server tests read it, and its JSON form
// (the wire form) goes whole to the proxy core, which is why it keeps every field, also those this
// application never reads.

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/json/strict_json.h"
#include "core/model/field_change.h"
#include "core/settings/connection_mode.h"
#include "core/settings/domain_strategy.h"
#include "core/settings/predefined_rules.h"
#include "core/settings/quic_mux_tunnel.h"
#include "core/settings/settings_state_fields.h"

class SettingsState final {
public:
    using TextList = std::vector<std::string>;

    // Every field by name; a field left out takes its default:
    // SettingsState({.socksProxyPort = "1080", .mux = true}).
    struct Fields {
#define SKARNELIO_FIELD(name, Type, defaultValue, ...) Type name = defaultValue;
        SKARNELIO_SETTINGS_STATE_FIELDS(SKARNELIO_FIELD)
#undef SKARNELIO_FIELD
        bool operator==(const Fields&) const = default;
    };

    // The fields copyWith replaces; see FieldChange for keeping and clearing.
    struct Changes {
#define SKARNELIO_FIELD(name, Type, defaultValue, ...) FieldChange<Type> name;
        SKARNELIO_SETTINGS_STATE_FIELDS(SKARNELIO_FIELD)
#undef SKARNELIO_FIELD
    };

#define SKARNELIO_FIELD(name, Type, defaultValue, ...) +1
    static constexpr std::size_t fieldCount = 0 SKARNELIO_SETTINGS_STATE_FIELDS(SKARNELIO_FIELD);
#undef SKARNELIO_FIELD

    SettingsState() = default;
    explicit SettingsState(Fields fields) : m_fields(std::move(fields)) {}

#define SKARNELIO_FIELD(name, Type, defaultValue, ...) \
    const Type& name() const {                         \
        return m_fields.name;                          \
    }
    SKARNELIO_SETTINGS_STATE_FIELDS(SKARNELIO_FIELD)
#undef SKARNELIO_FIELD

    SettingsState copyWith(Changes changes) const;

    // The wire form: every field under its name in field order, absent values as null, ports as
    // the texts typed, enumerations by member name.
    Json toJson() const;
    // "SettingsState(serverIp: 127.0.0.1, …)"; the password shows only whether one is set.
    std::string toString() const;
    std::size_t hash() const;

    bool operator==(const SettingsState&) const = default;

private:
    Fields m_fields;
};

inline std::ostream& operator<<(std::ostream& stream, const SettingsState& state) {
    return stream << state.toString();
}

template <>
struct std::hash<SettingsState> {
    std::size_t operator()(const SettingsState& state) const { return state.hash(); }
};
