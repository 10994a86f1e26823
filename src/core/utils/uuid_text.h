#pragma once

#include <string_view>

// Whether the whole text is a UUID in one of the two forms the proxy core reads as a VMess or
// VLESS id: 8-4-4-4-12 hexadecimal digits, or the 32 digits alone.
bool isUuidText(std::string_view text);
