#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "base/async/async_mutex.h"
#include "core/services/advertising_repository.h"

class Logger;

// House ads on the desktop. An ad may be shown once the running version was first started at
// least `versionGrace` ago and the last ad went at least `pause` ago (an absent date allows it).
// One offer runs at a time; an offer waits for the one before it and then checks the gate again,
// so a second offer made while an ad is open does nothing. The ad is the page "/ads-screen"
// pushed on the navigation context; when there is none yet, the offer waits `contextWait` for one
// and, still without one, gives up without storing a time. The time of an ad is stored when its
// page has been closed.
class DesktopAdvertisingRepository final : public AdvertisingRepository {
public:
    static constexpr const char* adsScreenLocation = "/ads-screen";
    static constexpr std::chrono::seconds versionGrace{21600};
    static constexpr std::chrono::seconds pause{600};
    static constexpr std::chrono::seconds contextWait{3};

    DesktopAdvertisingRepository(std::string installationKey,
                                 std::shared_ptr<SharedPreferences> preferences, Clock& clock);
    Q_DISABLE_COPY_MOVE(DesktopAdvertisingRepository)

    QCoro::Task<void> initialize() override;
    QCoro::Task<void> loadInterstitialAd(int count) override;
    bool isTimeToShowAd() const override;
    QCoro::Task<std::optional<AdBanner>> loadBannerAd() override;
    void setNavigationContext(std::shared_ptr<GlobalKey<Navigation>> navigator) override;

private:
    // What an offer needs while it runs: an offer that outlives the service (its page open at the
    // end of the run) still holds it.
    struct Shared {
        Shared(std::string key, std::shared_ptr<SharedPreferences> store, Clock& source)
            : installationKey(std::move(key)), preferences(std::move(store)), clock(source) {}

        std::string installationKey;
        std::shared_ptr<SharedPreferences> preferences;
        Clock& clock;
        AsyncMutex mutex;
        std::shared_ptr<GlobalKey<Navigation>> navigator;

        bool isTimeToShowAd() const;
        Navigation* context() const;
    };

    static QCoro::Task<void> waitForContext(std::shared_ptr<Shared> shared);
    static QCoro::Task<void> offer(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
};
