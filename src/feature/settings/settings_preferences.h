#pragma once

#include <string_view>

#include "core/settings/settings_state.h"
#include "feature/settings/setting_storage.h"

class SharedPreferencesRepository;

// Where the settings live in the preference store, as the settings table (settings_state_fields.h)
// says: every field but the four rule lists under a key of its own, in the kind its storage column
// names (SettingStorage).
namespace SettingsPreferences {

// A field of the table, for reading or writing one setting alone.
enum class Field {
#define SKARNELIO_FIELD(name, ...) name,
    SKARNELIO_SETTINGS_STATE_FIELDS(SKARNELIO_FIELD)
#undef SKARNELIO_FIELD
};

// The table's row of a field.
template <Field F>
struct Row;
#define SKARNELIO_FIELD(fieldName, Type, initial, Storage, storedKey, written)                 \
    template <>                                                                                \
    struct Row<Field::fieldName> {                                                             \
        using Value = decltype(SettingsState::Fields::fieldName);                              \
        using Kind = SettingStorage::Storage;                                                  \
        static constexpr std::string_view name = #fieldName;                                   \
        static constexpr std::string_view key = storedKey;                                     \
        static constexpr int writeOrder = written;                                             \
        static constexpr auto member = &SettingsState::Fields::fieldName;                      \
        static Value defaultValue() { return SettingsState::Fields{}.fieldName; }              \
        static const Value& of(const SettingsState& settings) { return settings.fieldName(); } \
    };
SKARNELIO_SETTINGS_STATE_FIELDS(SKARNELIO_FIELD)
#undef SKARNELIO_FIELD

// One setting as stored, or its default when its key is absent.
template <Field F>
typename Row<F>::Value get(const SharedPreferencesRepository& preferences) {
    return Row<F>::Kind::read(preferences, Row<F>::key, Row<F>::defaultValue());
}
// Stores one setting; a port that is no port is refused with FormatError.
template <Field F>
void set(SharedPreferencesRepository& preferences, const typename Row<F>::Value& value) {
    Row<F>::Kind::write(preferences, Row<F>::key, value);
}

// The settings as stored, each field with its default when its key is absent. The rule lists are
// absent: they come from the rule table.
SettingsState read(const SharedPreferencesRepository& preferences);

// `rest` with every field that the store keeps taken from `kept`: the rule lists stay those of
// `rest`.
SettingsState withStoredFields(const SettingsState& kept, const SettingsState& rest);

// Stores every field in the table's written order. Every field's check runs first: when a port
// text is no port from 1 to 65535, or a DNS server is none the core can use (the domestic one may
// be empty), FormatError naming the field is thrown and nothing is written. Optional fields are
// written only while set (the user name and password only both together), but an absent QUIC
// handling, which is stored as the empty text. The resolved by-pass addresses are not part of it.
// When the file cannot be written the write's error is thrown (DiskFullError on a full disk); the
// store then holds what it held before, in memory as on disk (SharedPreferences::batchOrThrow).
void write(const SettingsState& settings, SharedPreferencesRepository& preferences);

}  // namespace SettingsPreferences
