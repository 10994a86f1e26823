#pragma once

// A stored user routing rule (not the rule of the core configuration, V2Ray::RoutingRule): one
// domain or address that is proxied, bypassed or blocked, or the choice for one geo category (its
// GeoDat id). Row type of the routing-rules table.

#include <functional>
#include <optional>
#include <string>

#include "base/json/strict_json.h"
#include "core/model/column_map.h"
#include "core/model/date_time.h"
#include "core/model/rule_type.h"
#include "core/model/stored_record.h"

// The fields of RoutingRule, in the order of its JSON, columns, text form and hash:
// X(member, type, initial value, name, column, options); see core/model/stored_record.h.
#define SKARNELIO_ROUTING_RULE_FIELDS(X)                                    \
    X(type, RuleType, RuleType::none, "type", "type", Stored::plain)        \
    /* a domain or address, or for the country kinds a GeoDat id */         \
    X(value, std::string, {}, "value", "value", Stored::plain)              \
    /* active; only active rules reach the core configuration */            \
    X(status, bool, true, "status", "status", Stored::plain)                \
    X(createDate, DateTime, {}, "createDate", "create_date", Stored::plain) \
    X(id, std::optional<std::string>, {}, "id", "id", Stored::tableDefault) \
    X(updateDate, std::optional<DateTime>, {}, "updateDate", "update_date", Stored::tableDefault)

struct RoutingRule {
    SKARNELIO_ROUTING_RULE_FIELDS(SKARNELIO_STORED_MEMBER)
    SKARNELIO_STORED_RECORD(RoutingRule, SKARNELIO_ROUTING_RULE_FIELDS)

    Json toJson() const;
    // Leaves out an absent id and update date; the table's deletion and sync dates are not the
    // rule's and never appear.
    ColumnMap toColumns() const;
    std::string toString() const;

    bool operator==(const RoutingRule&) const = default;
};

template <>
struct std::hash<RoutingRule> {
    std::size_t operator()(const RoutingRule& rule) const noexcept;
};
