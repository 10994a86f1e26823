/*
 * Each method hands the whole rule to the Stored templates, which walk its field list in declared
 * order.
 */
#include "core/model/routing_rule.h"

Json RoutingRule::toJson() const {
    return Stored::toJson(*this);
}

ColumnMap RoutingRule::toColumns() const {
    return Stored::toColumns(*this);
}

std::string RoutingRule::toString() const {
    return Stored::toString(*this);
}

std::size_t std::hash<RoutingRule>::operator()(const RoutingRule& rule) const noexcept {
    return Stored::hash(rule);
}
