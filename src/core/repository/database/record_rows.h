#pragma once

// How each stored table's rows become records: every column under its name, NULL only where the
// column allows it, create_date in seconds, the other dates in milliseconds, enumerations by
// member name.

#include "core/model/domain.h"
#include "core/model/geo_dat.h"
#include "core/model/routing_rule.h"
#include "core/model/subscription.h"
#include "core/model/vpn.h"
#include "core/model/vpn_status.h"
#include "core/model/vpn_test_speed.h"
#include "core/repository/database/database_schema.h"
#include "core/repository/database/row_reader.h"

Vpn readVpn(const RowReader& row);
VpnStatus readVpnStatus(const RowReader& row);
VpnTestSpeed readVpnTestSpeed(const RowReader& row);
Model::Subscription readSubscription(const RowReader& row);
Domain readDomain(const RowReader& row);
RoutingRule readRoutingRule(const RowReader& row);
GeoDat readGeoDat(const RowReader& row);

// The stored list of a geo category's entries: a JSON array, each element as text (a number in
// its decimal form, null as "null"). Anything that is not a JSON array reads as no entries.
std::vector<std::string> stringListFromSql(std::string_view text);

// The table a record is stored in, and how its rows are read.
template <class Record>
struct StoredRecord;

template <>
struct StoredRecord<Vpn> {
    static const TableDefinition& table() { return DatabaseSchema::vpns(); }
    static Vpn read(const RowReader& row) { return readVpn(row); }
};

template <>
struct StoredRecord<VpnStatus> {
    static const TableDefinition& table() { return DatabaseSchema::vpnStatuses(); }
    static VpnStatus read(const RowReader& row) { return readVpnStatus(row); }
};

template <>
struct StoredRecord<VpnTestSpeed> {
    static const TableDefinition& table() { return DatabaseSchema::vpnTestSpeeds(); }
    static VpnTestSpeed read(const RowReader& row) { return readVpnTestSpeed(row); }
};

template <>
struct StoredRecord<Model::Subscription> {
    static const TableDefinition& table() { return DatabaseSchema::subscriptions(); }
    static Model::Subscription read(const RowReader& row) { return readSubscription(row); }
};

template <>
struct StoredRecord<Domain> {
    static const TableDefinition& table() { return DatabaseSchema::domains(); }
    static Domain read(const RowReader& row) { return readDomain(row); }
};

template <>
struct StoredRecord<RoutingRule> {
    static const TableDefinition& table() { return DatabaseSchema::routingRules(); }
    static RoutingRule read(const RowReader& row) { return readRoutingRule(row); }
};

template <>
struct StoredRecord<GeoDat> {
    static const TableDefinition& table() { return DatabaseSchema::geoDats(); }
    static GeoDat read(const RowReader& row) { return readGeoDat(row); }
};
