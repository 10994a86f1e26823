/*
 * Describes the tables and indexes of the local store as plain data; nothing here touches a
 * database. Small helpers each make a column of one SQL type, others take a finished column and
 * return a changed copy, so calls nest from the inside out, and table() puts the shared columns in
 * front of a table's own. Each accessor keeps its result in a function-local static, built at the
 * first call and kept until the program ends, which is why references, pointers and spans to it
 * can be handed out freely.
 */
#include "core/repository/database/database_schema.h"

#include <array>

namespace DatabaseSchema {

namespace {

using Default = ColumnDefinition::InsertDefault;

ColumnDefinition text(std::string name) {
    return {.name = std::move(name), .sqlType = "TEXT"};
}
ColumnDefinition integer(std::string name) {
    return {.name = std::move(name), .sqlType = "INTEGER"};
}
ColumnDefinition real(std::string name) {
    return {.name = std::move(name), .sqlType = "REAL"};
}
// The default is kept as SQL text, hence "1" or "0" instead of a bool. It is always set, so an
// insert may leave a flag out.
ColumnDefinition flag(std::string name, bool defaultValue) {
    return {.name = std::move(name),
            .sqlType = "INTEGER",
            .sqlDefault = defaultValue ? "1" : "0",
            .isFlag = true};
}

// The column comes in by value, so the caller's copy stays as it was. This helper and the ones
// below each set a single, different field, so the order in which they are nested does not matter.
ColumnDefinition nullable(ColumnDefinition c) {
    c.nullable = true;
    return c;
}
ColumnDefinition required(ColumnDefinition c) {
    c.requiredOnInsert = true;
    return c;
}
// The limit counts UTF-16 code units, not characters: a character outside the basic plane takes
// two, so a limit of 4 holds only two of them.
ColumnDefinition limited(ColumnDefinition c, std::size_t maxLength) {
    c.maxLength = maxLength;
    return c;
}
// The default is pasted as SQL, so a text must bring its own quotes: "'none'" stands for the text
// none, while "0.0" is a number. An expression needs parentheres around it, as create_date has
// below.
ColumnDefinition withDefault(ColumnDefinition c, std::string sqlDefault) {
    c.sqlDefault = std::move(sqlDefault);
    return c;
}
ColumnDefinition converted(ColumnDefinition c) {
    c.converted = true;
    return c;
}

// Each inner list of uniqueKeys is one key over all its columns together; {{"value", "type"}} is
// one key of two columns, not two keys.
TableDefinition table(std::string name, std::vector<ColumnDefinition> own,
                      std::vector<std::vector<std::string>> uniqueKeys = {}) {
    // The id and update_date have no SQL default: the application fills them on insert. For
    // create_date SQLite does it: strftime gives the seconds as text, and the cast turns them into
    // an integer.
    std::vector<ColumnDefinition> columns = {
        {.name = "id", .sqlType = "TEXT", .insertDefault = Default::RandomUuid},
        withDefault(integer("create_date"), "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"),
        converted(
            {.name = "update_date", .sqlType = "INTEGER", .insertDefault = Default::CurrentMillis}),
        converted(nullable(integer("deletion_date"))),
        converted(nullable(integer("last_sync_date"))),
    };
    columns.insert(columns.end(), own.begin(), own.end());
    return {std::move(name), std::move(columns), std::move(uniqueKeys)};
}

}  // namespace

// The protocol is part of the unique key, so one address and port may be stored once per protocol.
// Rows that leave the protocol out all get 'none' and conflict when address and port match.
const TableDefinition& vpns() {
    static const TableDefinition t = table("vpns",
                                           {
                                               required(limited(text("ip"), 255)),
                                               required(integer("port")),
                                               required(limited(text("country"), 4)),
                                               nullable(limited(text("city"), 60)),
                                               flag("public", true),
                                               nullable(text("owner")),
                                               required(text("config")),
                                               withDefault(text("url"), "''"),
                                               converted(withDefault(text("protocol"), "'none'")),
                                               nullable(text("remark")),
                                               nullable(text("subscription")),
                                               nullable(text("details")),
                                           },
                                           {{"ip", "port", "protocol"}});
    return t;
}

// No column is required here: a row inserted without values counts as active, with speed 0.0 and
// no delay yet.
const TableDefinition& vpnStatuses() {
    static const TableDefinition t = table("vpn_statuses", {
                                                               withDefault(real("speed"), "0.0"),
                                                               flag("status", true),
                                                               nullable(real("your_speed")),
                                                           });
    return t;
}

const TableDefinition& domains() {
    static const TableDefinition t = table("domains",
                                           {
                                               required(limited(text("domain_name"), 500)),
                                               flag("status", true),
                                               flag("preliminary", false),
                                           },
                                           {{"domain_name"}});
    return t;
}

// The url is unique but also has a default, so a second row that leaves it out conflicts with the
// first.
const TableDefinition& subscriptions() {
    static const TableDefinition t = table("subscriptions",
                                           {
                                               withDefault(text("url"), "''"),
                                               nullable(text("remark")),
                                               flag("manually_update", true),
                                               flag("automatically_update", false),
                                               flag("is_speed_checked", true),
                                           },
                                           {{"url"}});
    return t;
}

// There is no unique key, so the same address and port may appear in several rows.
const TableDefinition& vpnTestSpeeds() {
    static const TableDefinition t =
        table("vpn_test_speeds", {
                                     required(limited(text("ip"), 255)),
                                     required(integer("port")),
                                     flag("telnet", false),
                                     flag("google204", false),
                                     flag("site_checker", false),
                                     flag("download_file", false),
                                     nullable(text("error")),
                                 });
    return t;
}

// The same value may be stored under different types. With value first in the key, SQLite can also
// use the key's index to look up a value alone.
const TableDefinition& routingRules() {
    static const TableDefinition t = table("routing_rules",
                                           {
                                               converted(withDefault(text("type"), "'none'")),
                                               required(limited(text("value"), 255)),
                                               flag("status", true),
                                           },
                                           {{"value", "type"}});
    return t;
}

const TableDefinition& geoDats() {
    static const TableDefinition t = table("geo_dats",
                                           {
                                               converted(withDefault(text("geo_type"), "'ip'")),
                                               required(limited(text("country_type"), 64)),
                                               nullable(limited(text("remarks"), 255)),
                                               converted(withDefault(text("value"), "'[]'")),
                                           },
                                           {{"geo_type", "country_type"}});
    return t;
}

// The first call builds all the tables. The array's size must follow the list: with a larger size
// than entries, the rest would be null pointers.
std::span<const TableDefinition* const> allTables() {
    static const std::array<const TableDefinition*, 7> tables = {
        &vpns(),          &vpnStatuses(),  &domains(), &subscriptions(),
        &vpnTestSpeeds(), &routingRules(), &geoDats()};
    return tables;
}

// Keys and conditions are SQL, so their column names are quoted here. NULL sorts first in SQLite,
// so the IS NULL term, 0 with a delay and 1 without, puts missing delays last: 40, 90 and NULL
// become (0, 40), (0, 90), (1, NULL). Indexes are created only if their name is free, so changed
// keys under an old name do not reach a file that already has that index.
std::span<const IndexDefinition> allIndexes() {
    // The keys follow the order of the server lists (no delay last, then the delay, then the
    // speed, highest first), so the statuses are read in that order already. The user's own
    // servers with a delay are read in the order of the delay alone, whatever their status; the
    // others in the order they were added, which the owner's index holds (its rows end with the
    // row number): a page of the own list then reads a page of rows, where sorting all 100,000
    // after a large import held the window.
    // The synchronisation watches the user's public servers not yet synchronised, after every
    // write: its own index holds just those, so a large private import adds nothing to read.
    static const std::array<IndexDefinition, 4> indexes = {{
        {.name = "vpn_statuses_by_delay",
         .table = "vpn_statuses",
         .keys = "\"status\", (\"your_speed\" IS NULL), \"your_speed\", \"speed\" DESC"},
        {.name = "vpn_statuses_by_own_delay",
         .table = "vpn_statuses",
         .keys = "\"your_speed\"",
         .where = "\"your_speed\" IS NOT NULL"},
        {.name = "vpns_by_owner", .table = "vpns", .keys = "\"owner\""},
        {.name = "vpns_not_synchronised",
         .table = "vpns",
         .keys = "\"owner\"",
         .where = "\"last_sync_date\" IS NULL AND \"public\" = 1"},
    }};
    return indexes;
}

}  // namespace DatabaseSchema
