#pragma once

#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "base/async/clock.h"
#include "base/provider/provider.h"
#include "core/navigation/global_key.h"
#include "core/navigation/navigation.h"

class SharedPreferences;

// A banner an ad slot would show. The desktop service has none to give.
struct AdBanner {};

// The house-ad service: decides when a full-page ad may be shown and shows it.
class AdvertisingRepository {
public:
    virtual ~AdvertisingRepository() = default;

    // The desktop service (DesktopAdvertisingRepository). `installationKey` names the integer
    // preference that holds the first start of the running version ("installationDate_" and the
    // version); the gate reads it and "last_shown_interstitial_ad_date" directly on `preferences`.
    static std::shared_ptr<AdvertisingRepository> desktop(
        std::string installationKey, std::shared_ptr<SharedPreferences> preferences,
        Clock& clock = Clock::system());

    // Set-up of the ad service; called once by start-up, and by the start button before a connect
    // while the preference "ad_mob_initialized" is not true.
    virtual QCoro::Task<void> initialize() = 0;
    // Offers one full-page ad when it is time for one. Callers pass 10; the number selects nothing
    // on the desktop.
    virtual QCoro::Task<void> loadInterstitialAd(int count) = 0;
    // Whether a full-page ad may be shown now.
    virtual bool isTimeToShowAd() const = 0;
    // The banner for an ad slot, none when there is nothing to show.
    virtual QCoro::Task<std::optional<AdBanner>> loadBannerAd() = 0;
    // Where ads are shown: the navigator of the screen that hands it (the home screen does on every
    // show). Until a navigator is attached to it, ads wait for one.
    virtual void setNavigationContext(std::shared_ptr<GlobalKey<Navigation>> navigator) = 0;

    // While set, no full-page ad is offered.
    bool adsDisabled() const { return m_adsDisabled; }
    void setAdsDisabled(bool disabled) { m_adsDisabled = disabled; }

private:
    bool m_adsDisabled = false;
};

// Only start-up can make it; read from any other container it throws UnimplementedError.
inline const Provider<AdvertisingRepository> advertisingRepositoryProvider{
    "advertisingRepositoryProvider", Provider<AdvertisingRepository>::Unimplemented{}};
