#pragma once

#include <string>
#include <string_view>

// The operating system's protection of a user's data: bytes sealed by it can be opened again only
// by the same user on the same installation, and any change to them is detected. The preference
// store keeps its secrets (tokens, the proxy password, the private key) sealed by it.
class DataProtection {
public:
    virtual ~DataProtection() = default;

    // The sealed form of `plain`, different on every call. Throws StateError when the protection
    // is not available (its key cannot be read or made).
    virtual std::string protect(std::string_view plain) = 0;
    // The bytes that `protect` sealed. Throws FormatError when `sealed` was not sealed for this
    // user or was changed since, StateError when the protection is not available.
    virtual std::string unprotect(std::string_view sealed) = 0;
};
