/*
 * Moves routing data between files, database and configuration. The import parses on a worker
 * thread and writes the rows after the await; loading joins the active rules with summaries of
 * their categories.
 */
#include "feature/geo_data/geo_dat_repository.h"

#include <utility>
#include <vector>

#include <qcoro/qcorofuture.h>
#include <QtConcurrent>

#include "core/repository/dao/geo_dat_dao.h"
#include "core/repository/dao/routing_rule_dao.h"
#include "feature/geo_data/geo_file_parser.h"

GeoDatRepository::GeoDatRepository(std::shared_ptr<Database> database,
                                   std::function<std::string()> applicationSupportPath,
                                   Clock& clock)
    : m_database(std::move(database)),
      m_applicationSupportPath(std::move(applicationSupportPath)),
      m_clock(clock) {}

// The repository must outlive the returned task, since m_database is used after the wait.
QCoro::Task<void> GeoDatRepository::importFromGeoFiles(std::optional<std::string> geoipPath,
                                                       std::optional<std::string> geositePath) {
    const std::string folder = m_applicationSupportPath();
    GeoFileParser::Paths paths{.geoip = geoipPath.value_or(folder + "/geoip.dat"),
                               .geosite = geositePath.value_or(folder + "/geosite.dat")};
    const DateTime createDate = DateTime::fromClock(m_clock.now());
    // The worker gets its own copies of the paths and the date and nothing of the repository, so
    // the database stays out of its reach. All rows of one import share the one date.
    auto parsing = QtConcurrent::run(
        [paths = std::move(paths), createDate] { return GeoFileParser::parse(paths, createDate); });
    const std::vector<GeoDat> rows = co_await std::move(parsing);
    // With no rows there is no write, and the stored categories stay.
    if (!rows.empty()) {
        m_database->geoDatDao().importCategories(rows);
    }
}

QCoro::Task<GeoCountryRules> GeoDatRepository::loadActiveCountryRules() {
    GeoCountryRules rules{.selections = m_database->routingRuleDao().loadCountryRuleMap()};
    if (!rules.hasSelections()) {
        co_return rules;
    }
    std::vector<std::string> ids;
    ids.reserve(rules.selections.size());
    for (const auto& [id, type] : rules.selections) {
        ids.push_back(id);
    }
    // An id whose category is gone yields no summary, so it stays in selections without an entry
    // in geoDatsById; readers must allow for that.
    for (GeoDatLite& category : m_database->geoDatDao().getSummariesByIds(ids)) {
        // The id is needed twice, as the map's key and within the value, so it is copied, while
        // the other strings are moved.
        std::string id = category.id;
        rules.geoDatsById.emplace(std::move(id),
                                  GeoDat{.geoType = category.geoType,
                                         .countryType = std::move(category.countryType),
                                         .remarks = std::move(category.remarks),
                                         .id = category.id});
    }
    co_return rules;
}
