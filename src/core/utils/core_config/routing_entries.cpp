/*
 * Sorts the entries of a routing list into addresses and domains, keeping their order and any
 * duplicates, and counts what fits neither.
 */
#include "core/utils/core_config/routing_entries.h"

#include "base/logging/logger.h"
#include "core/utils/core_config/ip_address_text.h"
#include "core/utils/validator.h"

RoutingEntries RoutingEntries::classify(const std::vector<std::string>& entries,
                                        std::string_view listName) {
    RoutingEntries sorted;
    int dropped = 0;
    for (const std::string& entry : entries) {
        // The address test comes first, so an entry that would pass both goes to the addresses
        // alone.
        if (isIpAddressOrRangeText(entry)) {
            sorted.ips.push_back(entry);
        } else if (Validator::isDomain(entry)) {
            sorted.domains.push_back(entry);
        } else {
            ++dropped;
        }
    }
    // One warning covers the whole list, giving the count and not the entries.
    if (dropped > 0) {
        Logger::get("VpnConfig")
            .warning("Left out " + std::to_string(dropped) + " entries of the " +
                     std::string(listName) + " list that are neither an address nor a domain");
    }
    return sorted;
}
