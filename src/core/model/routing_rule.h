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

struct RoutingRule {
    RuleType type = RuleType::none;
    std::string value;   // a domain or address, or for the country kinds a GeoDat id
    bool status = true;  // active; only active rules reach the core configuration
    DateTime createDate;
    std::optional<std::string> id;
    std::optional<DateTime> updateDate;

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
