#pragma once

#include <memory>

#include "base/async/life_token.h"
#include "base/provider/provider.h"
#include "base/provider/provider_container.h"
#include "base/state/state_notifier.h"
#include "core/repository/database_provider.h"
#include "feature/geo_data/geo_dat_repository.h"

// Fills the empty geo-data table from the data files the first time the entry list is opened.
// The state tells whether an import runs. An import that failed is tried again at the next
// opening; one that succeeded, or a table that held rows, ends the matter for the run.
class GeoDataFirstImport final : public StateNotifier<bool> {
public:
    GeoDataFirstImport(std::shared_ptr<Database> database,
                       std::shared_ptr<GeoDatRepository> repository);

    void ensure();
    bool isImporting() const { return state(); }

private:
    QCoro::Task<void> run();

    std::shared_ptr<Database> m_database;
    std::shared_ptr<GeoDatRepository> m_repository;
    bool m_done = false;
    LifeToken m_life;
};

inline const Provider<GeoDataFirstImport> geoDataFirstImportProvider{
    "geoDataFirstImportProvider", [](ProviderContainer& container) {
        return std::make_shared<GeoDataFirstImport>(container.read(databaseProvider),
                                                    container.read(geoDatRepositoryProvider));
    }};
