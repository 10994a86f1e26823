#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/model/geo_dat.h"
#include "core/repository/dao/geo_dat_lite.h"
#include "core/syncing/base_sync_dao.h"

// The imported geo categories (table geo_dats). Only the by-id reads load a category's entries.
class GeoDatDao final : public BaseSyncDao<GeoDat> {
public:
    using BaseSyncDao::BaseSyncDao;

    // The categories of one kind (or all), whose code or display name contains the search text
    // trimmed of white space (no condition when nothing is left), by code.
    LiveQuery<std::vector<GeoDatLite>> watchSummary(std::optional<GeoType> geoType,
                                                    const std::string& search);
    bool isEmpty();
    // The stored categories among the ids, in no particular order; ids without a row are left
    // out. An empty list reads nothing.
    std::vector<GeoDat> getByIds(const std::vector<std::string>& ids);
    std::optional<GeoDat> getById(const std::string& id);
    LiveQuery<std::optional<GeoDat>> watchById(const std::string& id);
};
