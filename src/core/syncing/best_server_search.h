#pragma once

#include <qcoro/qcorotask.h>

#include "base/provider/provider.h"

// The speed tester's automatic search for the fastest servers, as the server-list sync starts it
// after a pass. The search decides by itself whether it is due and guards against parallel runs.
class BestServerSearch {
public:
    virtual ~BestServerSearch() = default;
    // The automatic (not manual) search with the speed tester's defaults.
    virtual QCoro::Task<void> findBestServers() = 0;
};

// The speed tester (feature/speed_tester/speed_tester_providers.cpp).
extern const Provider<BestServerSearch> bestServerSearchProvider;
