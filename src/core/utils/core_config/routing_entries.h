#pragma once

#include <string>
#include <string_view>
#include <vector>

// Entries typed by the user for a routing list, sorted for the core's two rule fields. An entry
// goes to the addresses only when it is a whole address or address range, since the core refuses
// the entire configuration over one malformed "ip" entry; else to the domains when it holds a
// domain; anything else is left out and logged by list, never by value.
struct RoutingEntries {
    std::vector<std::string> ips;
    std::vector<std::string> domains;

    static RoutingEntries classify(const std::vector<std::string>& entries,
                                   std::string_view listName);
};
