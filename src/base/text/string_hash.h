#pragma once

// The one hash of texts of the system: it turns the device id into the client id and stands in
// for the address and country of a public server whose address is a domain. It runs over the
// text's UTF-16 code units, so it is stable across runs and machines; the result has 30 bits and
// is never 0.

#include <cstdint>
#include <string>
#include <string_view>

std::uint32_t stringHash(std::string_view utf8);

// The hash in decimal ("756227931" for "abc").
std::string stringHashText(std::string_view utf8);
