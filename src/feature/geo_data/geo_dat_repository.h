#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "base/async/clock.h"
#include "base/provider/provider.h"
#include "core/model/geo_country_rules.h"
#include "core/repository/database.h"
#include "core/repository/database_provider.h"
#include "shared_channel/native_core_providers.h"

// The routing data files geoip.dat and geosite.dat as rows of the geo-data table, and the user's
// active country rules with the categories they name, for every core configuration.
class GeoDatRepository final {
public:
    // `applicationSupportPath` is asked on every import for the folder of the data files.
    GeoDatRepository(std::shared_ptr<Database> database,
                     std::function<std::string()> applicationSupportPath,
                     Clock& clock = Clock::system());
    Q_DISABLE_COPY_MOVE(GeoDatRepository)

    // Reads both files (absent paths: the application-support folder's geoip.dat and
    // geosite.dat) on a worker thread and writes every category in one transaction. A category
    // already stored (same kind and code) keeps its id, so the country rules that name it go on
    // working, and keeps a display name the user edited; its entries are replaced. A file that is
    // missing or unreadable adds nothing (see GeoFileParser); a failed write is thrown and leaves
    // the table as it was.
    QCoro::Task<void> importFromGeoFiles(std::optional<std::string> geoipPath = std::nullopt,
                                         std::optional<std::string> geositePath = std::nullopt);

    // The active country rules and, for those whose category still exists, the category's kind
    // and code; the categories' entries are not read (the configuration names a category, the
    // core reads its entries from the files). Without an active rule the table is not read.
    QCoro::Task<GeoCountryRules> loadActiveCountryRules();

private:
    std::shared_ptr<Database> m_database;
    std::function<std::string()> m_applicationSupportPath;
    Clock& m_clock;
};

// Over the run's database; the data files are in the core's folder, the application-support one.
inline const Provider<GeoDatRepository> geoDatRepositoryProvider{
    "geoDatRepositoryProvider", [](ProviderContainer& container) {
        const auto core = container.read(nativeAppCoreProvider);
        return std::make_shared<GeoDatRepository>(container.read(databaseProvider),
                                                  [core] { return core->directory(); });
    }};
