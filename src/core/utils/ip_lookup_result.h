#pragma once

#include <string>
#include <vector>

// The addresses of one name look-up, by family, each list in the resolver's order.
struct IpLookupResult {
    std::vector<std::string> ipv4;
    std::vector<std::string> ipv6;

    bool operator==(const IpLookupResult&) const = default;
};
