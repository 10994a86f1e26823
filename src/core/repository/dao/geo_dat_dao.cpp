#include "core/repository/dao/geo_dat_dao.h"

#include <algorithm>
#include <set>

#include "base/text/utf16.h"

namespace {

// Below SQLite's limit of 999 bound parameters per statement.
constexpr std::size_t idsPerStatement = 900;

}  // namespace

LiveQuery<std::vector<GeoDatLite>> GeoDatDao::watchSummary(std::optional<GeoType> geoType,
                                                           const std::string& search) {
    std::string sql =
        "SELECT \"id\", \"country_type\", \"geo_type\", \"remarks\" FROM \"geo_dats\" WHERE 1";
    std::vector<SqlValue> parameters;
    if (geoType) {
        sql += " AND \"geo_type\" = ?";
        parameters.emplace_back(std::string(enumName(*geoType)));
    }
    const std::string term = toStdString(toQString(search).trimmed());
    if (!term.empty()) {
        sql += " AND (\"country_type\" LIKE '%' || ? || '%' OR \"remarks\" LIKE '%' || ? || '%')";
        parameters.emplace_back(term);
        parameters.emplace_back(term);
    }
    sql += " ORDER BY \"country_type\" ASC";
    return database().liveQuery<std::vector<GeoDatLite>>(
        {table().name}, [this, sql = std::move(sql), parameters = std::move(parameters)] {
            std::vector<GeoDatLite> rows;
            std::optional<RowReader> reader;
            database().select(sql, parameters, [&](const SqliteStatement& statement) {
                if (!reader) {
                    reader.emplace(statement, table().name);
                }
                rows.push_back({.id = reader->text("id"),
                                .countryType = reader->text("country_type"),
                                .geoType = reader->enumeration<GeoType>("geo_type"),
                                .remarks = reader->optionalText("remarks")});
            });
            return rows;
        });
}

bool GeoDatDao::isEmpty() {
    std::int64_t count = 0;
    database().select("SELECT count(\"id\") FROM \"geo_dats\"", {},
                      [&](const SqliteStatement& statement) { count = statement.readInt(0); });
    return count == 0;
}

std::vector<GeoDat> GeoDatDao::getByIds(const std::vector<std::string>& requested) {
    // A repeated id would otherwise come back twice when it falls into two statements.
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto& id : requested) {
        if (seen.insert(id).second) {
            ids.push_back(id);
        }
    }
    std::vector<GeoDat> rows;
    for (std::size_t first = 0; first < ids.size(); first += idsPerStatement) {
        const std::size_t count = std::min(idsPerStatement, ids.size() - first);
        std::string placeholders;
        std::vector<SqlValue> parameters;
        for (std::size_t i = 0; i < count; ++i) {
            placeholders += i ? ", ?" : "?";
            parameters.emplace_back(ids[first + i]);
        }
        auto part = selectRecords(
            "SELECT * FROM \"geo_dats\" WHERE \"id\" IN (" + placeholders + ")", parameters);
        std::move(part.begin(), part.end(), std::back_inserter(rows));
    }
    return rows;
}

std::optional<GeoDat> GeoDatDao::getById(const std::string& id) {
    return selectOne("SELECT * FROM \"geo_dats\" WHERE \"id\" = ?", {id});
}

LiveQuery<std::optional<GeoDat>> GeoDatDao::watchById(const std::string& id) {
    return watchOne("SELECT * FROM \"geo_dats\" WHERE \"id\" = ?", {id});
}
