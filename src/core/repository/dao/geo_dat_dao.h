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
    // trimmed of white space, or whose code is one of `alsoCodes` (the countries whose name in
    // the interface's language holds it); no condition when nothing is left of the text. By code.
    LiveQuery<std::vector<GeoDatLite>> watchSummary(std::optional<GeoType> geoType,
                                                    const std::string& search,
                                                    const std::vector<std::string>& alsoCodes = {});
    bool isEmpty();
    // The stored categories among the ids, in no particular order; ids without a row are left
    // out. An empty list reads nothing.
    std::vector<GeoDat> getByIds(const std::vector<std::string>& ids);
    // Kind, code and display name of the stored categories among the ids, without their entries
    // (a country's address list can be large); ids without a row are left out.
    std::vector<GeoDatLite> getSummariesByIds(const std::vector<std::string>& ids);
    // In one transaction: a category already stored under the row's kind and code gets the row's
    // entries and creation date and keeps its id, and its display name unless the user edited it
    // (it has an update date); any other row is inserted. All rows or, on a failure, none.
    void importCategories(const std::vector<GeoDat>& rows);
    std::optional<GeoDat> getById(const std::string& id);
    LiveQuery<std::optional<GeoDat>> watchById(const std::string& id);

private:
    // The summaries of the rows that meet the condition (an SQL condition over bound parameters,
    // optionally followed by an ORDER BY).
    std::vector<GeoDatLite> selectSummaries(const std::string& condition,
                                            const std::vector<SqlValue>& parameters) const;
};
