/*
 * Takes the place of the advertising service in tests. The calls that would load something only
 * raise a counter and finish without suspending, and the navigation context is stored so that a
 * test can read it back.
 */
#pragma once

#include <functional>

#include "core/services/advertising_repository.h"

// Counts what it is asked; shows no ad.
class FakeAdvertisingRepository final : public AdvertisingRepository {
public:
    QCoro::Task<void> initialize() override {
        ++m_initializeCalls;
        // The hook is optional, since calling an empty std::function throws
        // std::bad_function_call. The counter is already raised when the hook runs, so during the
        // first call it sees initializeCalls() at 1.
        if (onInitialize) {
            onInitialize();
        }
        co_return;
    }
    QCoro::Task<void> loadInterstitialAd(int) override {
        ++m_adRequests;
        co_return;
    }
    bool isTimeToShowAd() const override { return false; }
    QCoro::Task<std::optional<AdBanner>> loadBannerAd() override {
        ++m_bannerRequests;
        co_return std::nullopt;
    }
    void setNavigationContext(std::shared_ptr<GlobalKey<Navigation>> navigator) override {
        m_navigator = std::move(navigator);
    }

    int initializeCalls() const { return m_initializeCalls; }
    int adRequests() const { return m_adRequests; }
    int bannerRequests() const { return m_bannerRequests; }
    const std::shared_ptr<GlobalKey<Navigation>>& navigator() const { return m_navigator; }

    // Runs inside initialize(), so that a test can see when it happens.
    std::function<void()> onInitialize;

private:
    int m_initializeCalls = 0;
    int m_adRequests = 0;
    int m_bannerRequests = 0;
    std::shared_ptr<GlobalKey<Navigation>> m_navigator;
};
