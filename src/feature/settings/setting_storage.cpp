/*
 * Moves single settings between their C++ types and the key-value preference store, one kind of
 * storage per type. A read that finds no value gives the caller's fallback, except for
 * LanguageCode, which asks for the system's language. The check() functions have to run over the
 * whole set of fields before the first write, because each write changes one key on its own and a
 * later failure would leave the earlier keys changed. No state is held here: it is all in the
 * store passed in.
 */
#include "feature/settings/setting_storage.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/errors/errors.h"
#include "base/text/separated_list.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/settings/settings_state.h"
#include "core/utils/core_config/dns_server_address.h"
#include "core/utils/utils.h"
#include "feature/settings/settings_numbers.h"

namespace SettingStorage {

namespace {

// Turns the empty result of SettingsNumbers::port into an exception, so a caller that gets a value
// back has a number from 1 to 65535. Texts such as "0" or "70000" throw, with `field` at the start
// of the message.
int requirePort(std::string_view text, std::string_view field) {
    const std::optional<int> port = SettingsNumbers::port(text);
    if (!port) {
        throw FormatError(std::string(field) + " is not a port from 1 to 65535");
    }
    return *port;
}

// Tests that both are set, not what they contain: two empty but set texts count. The name and the
// password share this test so that a new one is not stored beside an old other half.
bool proxyCredentialsSet(const SettingsState& settings) {
    return settings.username() && settings.password();
}

}  // namespace

bool Flag::read(const SharedPreferencesRepository& store, std::string_view key, bool fallback) {
    return store.getFlag(key).value_or(fallback);
}
void Flag::write(SharedPreferencesRepository& store, std::string_view key, bool value) {
    store.setFlag(key, value);
}

std::string Text::read(const SharedPreferencesRepository& store, std::string_view key,
                       const std::string& fallback) {
    return store.getText(key).value_or(fallback);
}
void Text::write(SharedPreferencesRepository& store, std::string_view key, std::string_view value) {
    store.setText(key, value);
}

std::optional<std::string> OptionalText::read(const SharedPreferencesRepository& store,
                                              std::string_view key,
                                              const std::optional<std::string>& fallback) {
    std::optional<std::string> stored = store.getText(key);
    return stored ? stored : fallback;
}
void OptionalText::write(SharedPreferencesRepository& store, std::string_view key,
                         const std::optional<std::string>& value) {
    // There is no removal: after the value is cleared, the next read of this key still returns the
    // earlier text.
    if (value) {
        store.setText(key, *value);
    }
}

bool ProxyUsername::writtenIn(const SettingsState& settings) {
    return proxyCredentialsSet(settings);
}

std::optional<std::string> ProxyPassword::read(const SharedPreferencesRepository& store,
                                               std::string_view key,
                                               const std::optional<std::string>& fallback) {
    // Read and write must stay on the same pair of secret calls; the user name goes through the
    // plain text calls instead.
    std::optional<std::string> stored = store.getSecretText(key);
    return stored ? stored : fallback;
}
void ProxyPassword::write(SharedPreferencesRepository& store, std::string_view key,
                          const std::optional<std::string>& value) {
    if (value) {
        store.setSecretText(key, *value);
    }
}
bool ProxyPassword::writtenIn(const SettingsState& settings) {
    return proxyCredentialsSet(settings);
}

std::string Port::read(const SharedPreferencesRepository& store, std::string_view key,
                       const std::string& fallback) {
    const std::optional<std::int64_t> stored = store.getInteger(key);
    // The range is not tested on reading: a stored 70000 comes back as "70000", and check()
    // refuses it at the next save.
    return stored ? std::to_string(*stored) : fallback;
}
void Port::write(SharedPreferencesRepository& store, std::string_view key,
                 const std::string& value) {
    // Parsing can throw here too, then with the key in the message. Once check() has accepted the
    // same text this does not happen.
    store.setInteger(key, requirePort(value, key));
}
void Port::check(const std::string& value, std::string_view field) {
    // Called only for its exception; the parsed number is dropped.
    requirePort(value, field);
}

void DnsServer::check(const std::string& value, std::string_view field) {
    DnsServerAddress::require(value, field);
}
void OptionalDnsServer::check(const std::string& value, std::string_view field) {
    if (!value.empty()) {
        DnsServerAddress::require(value, field);
    }
}

int WholeNumber::read(const SharedPreferencesRepository& store, std::string_view key,
                      int fallback) {
    const std::optional<std::int64_t> stored = store.getInteger(key);
    if (!stored) {
        return fallback;
    }
    // Clamped while still 64 bits wide, because a cast alone would wrap: 4294967297 would turn
    // into 1, whereas here it becomes 2147483647.
    return static_cast<int>(std::clamp<std::int64_t>(*stored, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}
void WholeNumber::write(SharedPreferencesRepository& store, std::string_view key, int value) {
    store.setInteger(key, value);
}

std::optional<TextList> Lines::read(const SharedPreferencesRepository& store, std::string_view key,
                                    const std::optional<TextList>& fallback) {
    const std::optional<std::string> stored = store.getText(key);
    return stored ? SeparatedList::split(*stored, '\n') : fallback;
}
void Lines::write(SharedPreferencesRepository& store, std::string_view key,
                  const std::optional<TextList>& value) {
    // An empty list is still a set one, so it is written and replaces the old lines; an unset list
    // leaves the key alone.
    if (value) {
        // The line feed is the separator, so an element must not contain one, or reading would
        // split it in two.
        store.setText(key, SeparatedList::join(*value, '\n'));
    }
}

// The fallback has no name because it is not used. It stays in the signature so that this kind can
// be called like the others.
std::string LanguageCode::read(const SharedPreferencesRepository& store, std::string_view key,
                               const std::string&) {
    std::optional<std::string> stored = store.getText(key);
    return stored ? std::move(*stored) : Utils::localeLanguage();
}
void LanguageCode::write(SharedPreferencesRepository& store, std::string_view key,
                         std::string_view value) {
    store.setText(key, value);
}

// This and writeName() are the non-template ends of Member. They are defined here because they
// need the full repository type, which the header only forward-declares; the templates there deal
// with the enumeration names.
std::optional<std::string> Member::storedName(const SharedPreferencesRepository& store,
                                              std::string_view key) {
    return store.getText(key);
}
void Member::writeName(SharedPreferencesRepository& store, std::string_view key,
                       std::string_view name) {
    // An unset optional member arrives as an empty name and overwrites the key, unlike
    // OptionalText, where the old text stays.
    store.setText(key, name);
}

}  // namespace SettingStorage
