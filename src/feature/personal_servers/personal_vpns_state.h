#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/field_change.h"
#include "core/repository/dao/vpn_with_status.h"

// The page of the user's own servers that the personal list shows, and the query behind it.
struct PersonalVPNsState {
    std::vector<VpnWithStatus> vpns;
    // The row limit of the query that gave `vpns`; 50 while a new first page is pending.
    std::int64_t currentBatch = 0;
    std::string searchTerm;
    // From a new search, filter or clear until a page request finds no more rows.
    bool loading = false;
    // The id of the subscription the list is narrowed to; none for all.
    std::optional<std::string> subscription;

    struct Changes {
        FieldChange<std::vector<VpnWithStatus>> vpns;
        FieldChange<std::int64_t> currentBatch;
        FieldChange<std::string> searchTerm;
        FieldChange<bool> loading;
        FieldChange<std::optional<std::string>> subscription;
    };

    PersonalVPNsState copyWith(Changes changes) const;
    // The servers are counted, not written out.
    std::string toString() const;

    bool operator==(const PersonalVPNsState&) const = default;
};
