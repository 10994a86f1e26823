#pragma once

// How each stored table's rows become records: every column under its name, NULL only where the
// column allows it, create_date in seconds, the other dates in milliseconds, enumerations by
// member name.

#include "core/model/vpn.h"
#include "core/model/vpn_status.h"
#include "core/model/vpn_test_speed.h"
#include "core/repository/database/database_schema.h"
#include "core/repository/database/row_reader.h"

Vpn readVpn(const RowReader& row);
VpnStatus readVpnStatus(const RowReader& row);
VpnTestSpeed readVpnTestSpeed(const RowReader& row);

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
