#pragma once

#include <vector>

#include "core/model/domain.h"
#include "core/syncing/base_sync_dao.h"

// The check sites of the site checker (table domains).
class DomainDao final : public BaseSyncDao<Domain> {
public:
    using BaseSyncDao::BaseSyncDao;

    // Every site: the preliminary ones first, then by address.
    LiveQuery<std::vector<Domain>> watchDomains();
    // The active sites that are not preliminary, by address.
    LiveQuery<std::vector<Domain>> watchActiveNonPreliminaryUrls();
    // The active preliminary (connectivity-check) sites, by address.
    LiveQuery<std::vector<Domain>> watchPreliminaryUrls();
};
