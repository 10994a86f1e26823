#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/enum_names.h"

class SettingsState;
class SharedPreferencesRepository;

// How a settings field is kept in the preference store: the storage column of the settings table
// (settings_state_fields.h) names one of these kinds. Each kind reads its field, giving `fallback`
// when the key is absent (a stored empty text stays empty), and writes it. A kind may also have
// check(), which a save runs for every field before it writes anything, and writtenIn(), without
// which a field is written on every save. Reads throw TypeError, naming the key, when the key holds
// a value of another kind.
namespace SettingStorage {

using TextList = std::vector<std::string>;

// A flag.
struct Flag {
    static bool read(const SharedPreferencesRepository& store, std::string_view key, bool fallback);
    static void write(SharedPreferencesRepository& store, std::string_view key, bool value);
};

// A text.
struct Text {
    static std::string read(const SharedPreferencesRepository& store, std::string_view key,
                            const std::string& fallback);
    static void write(SharedPreferencesRepository& store, std::string_view key,
                      std::string_view value);
};

// An optional text, written only while it is set: clearing it keeps what is stored.
struct OptionalText {
    static std::optional<std::string> read(const SharedPreferencesRepository& store,
                                           std::string_view key,
                                           const std::optional<std::string>& fallback);
    static void write(SharedPreferencesRepository& store, std::string_view key,
                      const std::optional<std::string>& value);
};

// The local proxy's user name and password (the account's user name has a key of its own). Both
// are written only when both are set; the password is a secret, sealed in the file.
struct ProxyUsername : OptionalText {
    static bool writtenIn(const SettingsState& settings);
};
struct ProxyPassword {
    static std::optional<std::string> read(const SharedPreferencesRepository& store,
                                           std::string_view key,
                                           const std::optional<std::string>& fallback);
    static void write(SharedPreferencesRepository& store, std::string_view key,
                      const std::optional<std::string>& value);
    static bool writtenIn(const SettingsState& settings);
};

// A port as typed, stored as an integer and read back as its decimal text ("08080" is stored as
// 8080). The check refuses anything but a port from 1 to 65535 with FormatError naming the field:
// a half-saved set of settings would mix old and new ports.
struct Port {
    static std::string read(const SharedPreferencesRepository& store, std::string_view key,
                            const std::string& fallback);
    static void write(SharedPreferencesRepository& store, std::string_view key,
                      const std::string& value);
    static void check(const std::string& value, std::string_view field);
};

// A DNS server the core can use (DnsServerAddress), stored as typed. The core refuses every
// configuration over a DNS server it cannot read, so the check refuses it with FormatError naming
// the field. The optional kind may stay empty: only a rule that needs it is left out then.
struct DnsServer : Text {
    static void check(const std::string& value, std::string_view field);
};
struct OptionalDnsServer : Text {
    static void check(const std::string& value, std::string_view field);
};

// A whole number, stored as an integer; a stored integer beyond an int is clamped to it, as a
// typed number is.
struct WholeNumber {
    static int read(const SharedPreferencesRepository& store, std::string_view key, int fallback);
    static void write(SharedPreferencesRepository& store, std::string_view key, int value);
};

// A list of texts, stored joined by line feeds and written only while it is set; an empty text is
// an empty list.
struct Lines {
    static std::optional<TextList> read(const SharedPreferencesRepository& store,
                                        std::string_view key,
                                        const std::optional<TextList>& fallback);
    static void write(SharedPreferencesRepository& store, std::string_view key,
                      const std::optional<TextList>& value);
};

// A language code; absent, the system's language (Utils::localeLanguage), not the field's default.
struct LanguageCode {
    static std::string read(const SharedPreferencesRepository& store, std::string_view key,
                            const std::string& fallback);
    static void write(SharedPreferencesRepository& store, std::string_view key,
                      std::string_view value);
};

// A member of an enumeration, stored by member name; a stored name of no member reads as
// `fallback`. An absent optional member is stored as the empty text.
struct Member {
    template <DescribedEnum E>
    static E read(const SharedPreferencesRepository& store, std::string_view key, E fallback) {
        return stored<E>(store, key).value_or(fallback);
    }
    template <DescribedEnum E>
    static std::optional<E> read(const SharedPreferencesRepository& store, std::string_view key,
                                 std::optional<E> fallback) {
        const std::optional<E> member = stored<E>(store, key);
        return member ? member : fallback;
    }
    template <DescribedEnum E>
    static void write(SharedPreferencesRepository& store, std::string_view key, E value) {
        writeName(store, key, enumName(value));
    }
    template <DescribedEnum E>
    static void write(SharedPreferencesRepository& store, std::string_view key,
                      std::optional<E> value) {
        writeName(store, key, value ? enumName(*value) : std::string_view());
    }

private:
    template <DescribedEnum E>
    static std::optional<E> stored(const SharedPreferencesRepository& store, std::string_view key) {
        const std::optional<std::string> name = storedName(store, key);
        return name ? enumFromName<E>(*name) : std::nullopt;
    }
    static std::optional<std::string> storedName(const SharedPreferencesRepository& store,
                                                 std::string_view key);
    static void writeName(SharedPreferencesRepository& store, std::string_view key,
                          std::string_view name);
};

// The rule lists, which come from the rule table.
struct NotStored {};

}  // namespace SettingStorage
