#pragma once

#include <span>

#include "core/repository/database/index_definition.h"
#include "core/repository/database/table_definition.h"

// The seven tables of the local store. Every table starts with the five shared columns (id,
// create_date, update_date, deletion_date, last_sync_date); create_date is kept in whole seconds,
// the other dates in milliseconds since the Unix epoch.
namespace DatabaseSchema {

// Kept in the file's user_version.
inline constexpr int version = 20;

const TableDefinition& vpns();
const TableDefinition& vpnStatuses();
const TableDefinition& domains();
const TableDefinition& subscriptions();
const TableDefinition& vpnTestSpeeds();
const TableDefinition& routingRules();
const TableDefinition& geoDats();

// Every table, in the order of creation.
std::span<const TableDefinition* const> allTables();

// The indexes beside the primary and unique keys, made after the tables. The server lists read
// the active statuses in the order of their delays, so that a limited list stops after its last
// row instead of sorting every status; the own servers are found by their owner.
std::span<const IndexDefinition> allIndexes();

}  // namespace DatabaseSchema
