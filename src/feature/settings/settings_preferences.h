#pragma once

#include "feature/settings/settings_state.h"

class SharedPreferencesRepository;

// Where the settings live in the preference store: every field but the four rule lists under a key
// of its own. Ports are stored as integers and read back as their decimal text; enumerations by
// member name.
namespace SettingsPreferences {

// The settings as stored, each field with its default when its key is absent (a stored empty text
// stays empty). The proxy user name comes from its own key, never from the account's. The rule
// lists are absent: they come from the rule table. Throws TypeError, naming the key, when a key
// holds a value of another kind.
SettingsState read(const SharedPreferencesRepository& preferences);

// Stores every field, one key after another. The four port texts and the two DNS servers are
// checked first: when a port is no port from 1 to 65535, or a DNS server is none the core can use
// (DnsServerAddress; the domestic one may be empty), FormatError naming the field is thrown and
// nothing is written. The user
// name and password are written only when both are set, the gateway and the application list only
// when set; an absent QUIC handling is stored as the empty text. The resolved by-pass addresses
// are not part of it. When the file cannot be written the write's error is thrown
// (DiskFullError on a full disk); the values then stay in the store's memory for the run.
void write(const SettingsState& settings, SharedPreferencesRepository& preferences);

}  // namespace SettingsPreferences
