/*
 * Derives the modified copy, the JSON, the text and the hash of the settings by expanding the
 * settings table once in each method. Each method defines the row macro for its own purpose and
 * undefines it afterwards, so the next can define it anew. The row's name becomes the key in the
 * JSON and the label in the text, so renaming a row changes both.
 */
#include "core/settings/settings_state.h"

#include <string_view>
#include <type_traits>

#include "core/model/value_hash.h"
#include "core/model/value_text.h"

namespace {

template <class T>
Json wireValue(const T& value) {
    // The optional is unwrapped first, so an optional enumeration works too: muxQuicTunnel gives
    // null when absent and "reject" when set to that member.
    if constexpr (isOptionalValue<T>) {
        return value ? wireValue(*value) : Json(nullptr);
    } else if constexpr (DescribedEnum<T>) {
        return std::string(enumName(value));
    } else {
        return value;
    }
}

// Values that the text form must not show.
bool isSecretField(std::string_view name) {
    // This compares the row's name in the table, so a renamed password row would be shown in full.
    return name == "password";
}

template <class T>
void appendField(std::string& out, std::string_view name, const T& value) {
    if (out.back() != '(') {
        out += ", ";
    }
    out += name;
    out += ": ";
    if (isSecretField(name)) {
        if constexpr (isOptionalValue<T>) {
            // An empty password that is set also shows as "***"; only an absent one shows as null.
            out += value ? "***" : "null";
        } else {
            out += "***";
        }
    } else {
        appendValueText(out, value);
    }
}

}  // namespace

SettingsState SettingsState::copyWith(Changes changes) const {
    Fields fields = m_fields;
#define SKARNELIO_FIELD(name, Type, defaultValue, ...) std::move(changes.name).applyTo(fields.name);
    SKARNELIO_SETTINGS_STATE_FIELDS(SKARNELIO_FIELD)
#undef SKARNELIO_FIELD
    return SettingsState(std::move(fields));
}

Json SettingsState::toJson() const {
    Json out = Json::object();
#define SKARNELIO_FIELD(name, Type, defaultValue, ...) out[#name] = wireValue(m_fields.name);
    SKARNELIO_SETTINGS_STATE_FIELDS(SKARNELIO_FIELD)
#undef SKARNELIO_FIELD
    return out;
}

std::string SettingsState::toString() const {
    std::string out = "SettingsState(";
#define SKARNELIO_FIELD(name, Type, defaultValue, ...) appendField(out, #name, m_fields.name);
    SKARNELIO_SETTINGS_STATE_FIELDS(SKARNELIO_FIELD)
#undef SKARNELIO_FIELD
    out += ')';
    return out;
}

std::size_t SettingsState::hash() const {
    std::size_t seed = recordHashSeed<SettingsState>();
#define SKARNELIO_FIELD(name, Type, defaultValue, ...) combineValueHash(seed, m_fields.name);
    SKARNELIO_SETTINGS_STATE_FIELDS(SKARNELIO_FIELD)
#undef SKARNELIO_FIELD
    return seed;
}
