#pragma once

#include "base/provider/provider.h"

// Where the user rates the application. No desktop platform here has an in-app review prompt, so
// rating opens a page outside the application: the store's review page on Windows, the maker's
// page elsewhere.
class StoreReviewService {
public:
    virtual ~StoreReviewService() = default;

    // Opens the application's listing; false when nothing could open it.
    virtual bool openStoreListing() = 0;
};

// Start-up overrides it with PlatformFactory::createStoreReviewService(); tests with a fake.
inline const Provider<StoreReviewService> storeReviewServiceProvider{
    "storeReviewServiceProvider", Provider<StoreReviewService>::Unimplemented{}};
