#pragma once

#include <string_view>

// Whether the whole text is one IPv4 or IPv6 address in the form the proxy core reads: dotted
// decimal without leading zeros, or RFC 4291 text without a zone.
bool isIpAddressText(std::string_view text);

// The same, or such an address followed by "/" and a prefix length that fits it.
bool isIpAddressOrRangeText(std::string_view text);
