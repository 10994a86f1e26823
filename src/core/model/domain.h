#pragma once

// A check site of the site checker: an address that the speed tester fetches through a server to
// see whether the server reaches it. Row type of the domains table.

#include <functional>
#include <optional>
#include <string>

#include "base/json/strict_json.h"
#include "core/model/column_map.h"
#include "core/model/date_time.h"

struct Domain {
    std::string domainName;  // as typed or seeded, as a rule a whole URL
    bool status = true;      // takes part in the site check
    DateTime createDate;
    // A connectivity-check address: tried first, one after the other, and never deleted.
    bool preliminary = false;
    std::optional<std::string> id;
    std::optional<DateTime> updateDate;

    // The host part of domainName (the first domain in it), or "". Defined beside Validator
    // (core/utils/domain_host.cpp), which the model does not include.
    std::string domain() const;

    Json toJson() const;
    // Leaves out an absent id and update date; the table's deletion and sync dates never appear.
    ColumnMap toColumns() const;
    std::string toString() const;

    bool operator==(const Domain&) const = default;
};

template <>
struct std::hash<Domain> {
    std::size_t operator()(const Domain& domain) const noexcept;
};
