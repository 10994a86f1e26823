/*
 * Reads and imports geo categories through two row shapes: whole records, and summaries that leave
 * the entries column out of the SELECT. Both the live search and the lookup by ids build an SQL
 * condition with its parameters and pass them to selectSummaries, so the placeholders and values
 * must stay in the same order. Lookups by ids go through forEachIdChunk, which issues one
 * statement per chunk while the caller's callback gathers the rows. The import matches rows by
 * kind and code, not by id.
 */
#include "core/repository/dao/geo_dat_dao.h"

#include <algorithm>
#include <functional>
#include <set>

#include "base/text/utf16.h"

namespace {

// Below SQLite's limit of 999 bound parameters per statement.
constexpr std::size_t idsPerStatement = 900;

// Runs `read` with the placeholders and parameters of each chunk of the distinct ids (a repeated
// id would otherwise come back twice when it falls into two chunks).
void forEachIdChunk(
    const std::vector<std::string>& requested,
    const std::function<void(const std::string&, const std::vector<SqlValue>&)>& read) {
    // The set only detects repeats; the vector keeps the order in which each id was first
    // requested.
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto& id : requested) {
        if (seen.insert(id).second) {
            ids.push_back(id);
        }
    }
    // The last chunk takes what is left: 2000 distinct ids give chunks of 900, 900 and 200. With
    // no ids the loop never runs, so `read` never sees an empty placeholder list.
    for (std::size_t first = 0; first < ids.size(); first += idsPerStatement) {
        const std::size_t count = std::min(idsPerStatement, ids.size() - first);
        std::string placeholders;
        std::vector<SqlValue> parameters;
        for (std::size_t i = 0; i < count; ++i) {
            placeholders += i ? ", ?" : "?";
            parameters.emplace_back(ids[first + i]);
        }
        read(placeholders, parameters);
    }
}

}  // namespace

LiveQuery<std::vector<GeoDatLite>> GeoDatDao::watchSummary(
    std::optional<GeoType> geoType, const std::string& search,
    const std::vector<std::string>& alsoCodes) {
    // The constant true condition lets each filter be appended with AND, and leaves a valid WHERE
    // clause when there is no filter.
    std::string condition = "1";
    std::vector<SqlValue> parameters;
    if (geoType) {
        condition += " AND \"geo_type\" = ?";
        parameters.emplace_back(std::string(enumName(*geoType)));
    }
    const std::string term = toStdString(toQString(search).trimmed());
    if (!term.empty()) {
        // The parentheses keep the OR terms under the kind filter, as AND binds tighter than OR.
        // For a kind, the search " de " and one extra code, the parameters are the kind's name,
        // "de", "de" and the code, matching the question marks from left to right. Without a
        // search term `alsoCodes` is ignored.
        condition +=
            " AND (\"country_type\" LIKE '%' || ? || '%' OR \"remarks\" LIKE '%' || ? || '%'";
        parameters.emplace_back(term);
        parameters.emplace_back(term);
        for (const std::string& code : alsoCodes) {
            condition += " OR \"country_type\" = ? COLLATE NOCASE";
            parameters.emplace_back(code);
        }
        condition += ")";
    }
    condition += " ORDER BY \"country_type\" ASC";
    // The closure owns its condition and parameters because it runs after the arguments here are
    // gone. It also holds `this`, so the DAO must outlive the live query.
    return database().liveQuery<std::vector<GeoDatLite>>(
        {table().name},
        [this, condition = std::move(condition), parameters = std::move(parameters)] {
            return selectSummaries(condition, parameters);
        });
}

// The condition is spliced into the statement as SQL text, so callers put values only into the
// parameters.
std::vector<GeoDatLite> GeoDatDao::selectSummaries(const std::string& condition,
                                                   const std::vector<SqlValue>& parameters) const {
    std::vector<GeoDatLite> rows;
    std::optional<RowReader> reader;
    database().select(
        "SELECT \"id\", \"country_type\", \"geo_type\", \"remarks\" FROM \"geo_dats\" WHERE " +
            condition,
        parameters, [&](const SqliteStatement& statement) {
            // The reader is made from the statement at the first row and reused for the rest; an
            // empty result never makes one.
            if (!reader) {
                reader.emplace(statement, table().name);
            }
            rows.push_back({.id = reader->text("id"),
                            .countryType = reader->text("country_type"),
                            .geoType = reader->enumeration<GeoType>("geo_type"),
                            .remarks = reader->optionalText("remarks")});
        });
    return rows;
}

bool GeoDatDao::isEmpty() {
    std::int64_t count = 0;
    database().select("SELECT count(\"id\") FROM \"geo_dats\"", {},
                      [&](const SqliteStatement& statement) { count = statement.readInt(0); });
    return count == 0;
}

std::vector<GeoDat> GeoDatDao::getByIds(const std::vector<std::string>& requested) {
    std::vector<GeoDat> rows;
    forEachIdChunk(
        requested, [&](const std::string& placeholders, const std::vector<SqlValue>& parameters) {
            auto part = selectRecords(
                "SELECT * FROM \"geo_dats\" WHERE \"id\" IN (" + placeholders + ")", parameters);
            std::move(part.begin(), part.end(), std::back_inserter(rows));
        });
    return rows;
}

std::vector<GeoDatLite> GeoDatDao::getSummariesByIds(const std::vector<std::string>& requested) {
    std::vector<GeoDatLite> rows;
    forEachIdChunk(requested,
                   [&](const std::string& placeholders, const std::vector<SqlValue>& parameters) {
                       auto part = selectSummaries("\"id\" IN (" + placeholders + ")", parameters);
                       std::move(part.begin(), part.end(), std::back_inserter(rows));
                   });
    return rows;
}

void GeoDatDao::importCategories(const std::vector<GeoDat>& rows) {
    // A row repeated within one import finds the row its first occurrence inserted and updates
    // that one, so the later entries win.
    database().transaction([&] {
        for (const GeoDat& row : rows) {
            const ColumnMap columns = row.toColumns();
            // The update leaves "update_date" alone, so a display name the user never edited keeps
            // following later imports. The values follow the question marks in the text: the
            // CASE's remarks come third, before the kind and code of the WHERE.
            const std::int64_t updated = database().execute(
                "UPDATE \"geo_dats\" SET \"value\" = ?, \"create_date\" = ?, \"remarks\" = CASE "
                "WHEN \"update_date\" IS NULL THEN ? ELSE \"remarks\" END WHERE \"geo_type\" = ? "
                "AND \"country_type\" = ?",
                {*columns.find("value"), *columns.find("create_date"), *columns.find("remarks"),
                 *columns.find("geo_type"), *columns.find("country_type")},
                {table().name});
            // SQLite counts matched rows even when their values stay the same, so zero means that
            // no row has this kind and code.
            if (updated == 0) {
                upsert(columns);
            }
        }
    });
}

std::optional<GeoDat> GeoDatDao::getById(const std::string& id) {
    return selectOne("SELECT * FROM \"geo_dats\" WHERE \"id\" = ?", {id});
}

LiveQuery<std::optional<GeoDat>> GeoDatDao::watchById(const std::string& id) {
    return watchOne("SELECT * FROM \"geo_dats\" WHERE \"id\" = ?", {id});
}
