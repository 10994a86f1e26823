#pragma once

// A check site of the site checker: an address that the speed tester fetches through a server to
// see whether the server reaches it. Row type of the domains table.

#include <functional>
#include <optional>
#include <string>

#include "base/json/strict_json.h"
#include "core/model/column_map.h"
#include "core/model/date_time.h"
#include "core/model/stored_record.h"

// The fields of Domain, in the order of its JSON, columns, text form and hash:
// X(member, type, initial value, name, column, options); see core/model/stored_record.h.
#define SKARNELIO_DOMAIN_FIELDS(X)                                                          \
    /* as typed or seeded, as a rule a whole URL */                                         \
    X(domainName, std::string, {}, "domainName", "domain_name", Stored::plain)              \
    /* takes part in the site check */                                                      \
    X(status, bool, true, "status", "status", Stored::plain)                                \
    X(createDate, DateTime, {}, "createDate", "create_date", Stored::plain)                 \
    /* a connectivity-check address: tried first, one after the other, and never deleted */ \
    X(preliminary, bool, false, "preliminary", "preliminary", Stored::plain)                \
    X(id, std::optional<std::string>, {}, "id", "id", Stored::tableDefault)                 \
    X(updateDate, std::optional<DateTime>, {}, "updateDate", "update_date", Stored::tableDefault)

struct Domain {
    SKARNELIO_DOMAIN_FIELDS(SKARNELIO_STORED_MEMBER)
    SKARNELIO_STORED_RECORD(Domain, SKARNELIO_DOMAIN_FIELDS)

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
