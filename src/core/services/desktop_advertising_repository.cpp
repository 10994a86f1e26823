/*
 * Decides whether a full-page ad is due and shows it as a pushed page. loadInterstitialAd() hands
 * the shared state to offer(), which takes the mutex, tests the two stored dates, waits for a
 * navigator if need be, pushes the page and stores the time once it closes. That stored time is
 * what holds back the next offer.
 */
#include "core/services/desktop_advertising_repository.h"

#include "base/logging/logger.h"
#include "core/repository/preference_keys.h"
#include "core/repository/shared_preferences.h"

namespace {

const Logger& desktopAdvertisingRepositoryLog() {
    return Logger::get("DesktopAdvertisingRepository");
}

std::int64_t milliseconds(std::chrono::seconds seconds) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(seconds).count();
}

}  // namespace

std::shared_ptr<AdvertisingRepository> AdvertisingRepository::desktop(
    std::string installationKey, std::shared_ptr<SharedPreferences> preferences, Clock& clock) {
    return std::make_shared<DesktopAdvertisingRepository>(std::move(installationKey),
                                                          std::move(preferences), clock);
}

DesktopAdvertisingRepository::DesktopAdvertisingRepository(
    std::string installationKey, std::shared_ptr<SharedPreferences> preferences, Clock& clock)
    : m_shared(
          std::make_shared<Shared>(std::move(installationKey), std::move(preferences), clock)) {}

QCoro::Task<void> DesktopAdvertisingRepository::initialize() {
    co_return;
}

QCoro::Task<std::optional<AdBanner>> DesktopAdvertisingRepository::loadBannerAd() {
    co_return std::nullopt;
}

void DesktopAdvertisingRepository::setNavigationContext(
    std::shared_ptr<GlobalKey<Navigation>> navigator) {
    m_shared->navigator = std::move(navigator);
}

bool DesktopAdvertisingRepository::isTimeToShowAd() const {
    return m_shared->isTimeToShowAd();
}

QCoro::Task<void> DesktopAdvertisingRepository::loadInterstitialAd(int) {
    if (adsDisabled()) {
        co_return;
    }
    co_await offer(m_shared);
}

bool DesktopAdvertisingRepository::Shared::isTimeToShowAd() const {
    const auto now = clock.nowMilliseconds();
    const auto installed = preferences->getInt(installationKey);
    // Dates are milliseconds and the grace is 21,600,000 of them: a version first started at
    // 1,000,000 is held back until 22,600,000, when the gate opens.
    if (installed && now < *installed + milliseconds(versionGrace)) {
        return false;
    }
    const auto lastShown = preferences->getInt(PreferenceKeys::lastShownInterstitialAdDate);
    return !lastShown || now >= *lastShown + milliseconds(pause);
}

Navigation* DesktopAdvertisingRepository::Shared::context() const {
    // Null both before a navigator is handed over and while the one handed over has nothing
    // attached.
    return navigator ? navigator->current() : nullptr;
}

QCoro::Task<void> DesktopAdvertisingRepository::waitForContext(std::shared_ptr<Shared> shared) {
    if (shared->context() != nullptr) {
        co_return;
    }
    // This sleeps the full time even if a navigator is attached meanwhile, so the caller must look
    // up the context again afterwards.
    auto waiting = shared->clock.sleepFor(contextWait);
    co_await waiting;
}

QCoro::Task<void> DesktopAdvertisingRepository::offer(std::shared_ptr<Shared> shared) {
    auto locking = shared->mutex.lock();
    // The guard lives until the coroutine ends, so the lock also covers the time the ad page stays
    // open.
    const auto guard = co_await locking;
    // Tested under the lock, so an offer that queued behind an ad sees the time that ad has just
    // stored.
    if (!shared->isTimeToShowAd()) {
        co_return;
    }
    auto waitingForContext = waitForContext(shared);
    co_await waitingForContext;
    auto* navigation = shared->context();
    if (navigation == nullptr) {
        desktopAdvertisingRepositoryLog().fine("No screen to show the ad on; skipped");
        co_return;
    }
    auto shown = navigation->push(QString::fromLatin1(adsScreenLocation));
    co_await shown;
    // The clock is read after the page has closed, so the pause counts from the end of the ad, not
    // its start.
    shared->preferences->setInt(PreferenceKeys::lastShownInterstitialAdDate,
                                shared->clock.nowMilliseconds());
}
