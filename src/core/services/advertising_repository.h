#pragma once

#include <qcoro/qcorotask.h>

#include "base/provider/provider.h"

// The house-ad service: decides when a full-page ad may be shown and shows it.
class AdvertisingRepository {
public:
    virtual ~AdvertisingRepository() = default;

    // Set-up of the ad service; called once by start-up, and by the start button before a connect
    // while the preference "ad_mob_initialized" is not true.
    virtual QCoro::Task<void> initialize() = 0;
    // Offers one full-page ad when it is time for one.
    virtual QCoro::Task<void> loadInterstitialAd(int count) = 0;
};

// Only start-up can make it; read from any other container it throws UnimplementedError.
inline const Provider<AdvertisingRepository> advertisingRepositoryProvider{
    "advertisingRepositoryProvider", Provider<AdvertisingRepository>::Unimplemented{}};
