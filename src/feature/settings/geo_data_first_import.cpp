/*
 * Runs an import into an empty table in the background. ensure() makes the quick checks and raises
 * the state, then run() goes on as a coroutine that lowers the state again. Whether m_done gets
 * set is decided by looking at the table after the import, not by the import's lack of an error
 * alone.
 */
#include "feature/settings/geo_data_first_import.h"

#include "base/async/spawn_guarded.h"
#include "base/logging/logger.h"
#include "core/repository/dao/geo_dat_dao.h"
#include "core/repository/database.h"

GeoDataFirstImport::GeoDataFirstImport(std::shared_ptr<Database> database,
                                       std::shared_ptr<GeoDatRepository> repository)
    : StateNotifier(false), m_database(std::move(database)), m_repository(std::move(repository)) {}

void GeoDataFirstImport::ensure() {
    if (m_done || isImporting()) {
        return;
    }
    try {
        if (!m_database->geoDatDao().isEmpty()) {
            m_done = true;
            return;
        }
    } catch (const std::exception& error) {
        Logger::get("GeoDatInit").log(LogLevel::Warning, "GeoDat init failed", error);
        return;
    }
    // Raised before the coroutine starts, so another ensure() during the import returns at the
    // first check.
    setState(true);
    spawnGuarded(run());
}

QCoro::Task<void> GeoDataFirstImport::run() {
    // Taken before the first suspension: the notifier may be destroyed during the await, and its
    // members may be touched afterwards only while this watch has not expired.
    const LifeToken::Watch alive = m_life.watch();
    bool succeeded = false;
    try {
        QCoro::Task<void> import = m_repository->importFromGeoFiles();
        co_await std::move(import);
        succeeded = true;
    } catch (const std::exception& error) {
        Logger::get("GeoDatInit").log(LogLevel::Warning, "GeoDat init failed", error);
    }
    if (alive.expired()) {
        co_return;
    }
    // Files that were missing or unreadable add nothing: the next opening tries again.
    try {
        m_done = succeeded && !m_database->geoDatDao().isEmpty();
    } catch (const std::exception&) {
        m_done = false;
    }
    setState(false);
}
