#pragma once

#include <functional>

#include "core/services/advertising_repository.h"

// Counts what it is asked; shows no ad.
class FakeAdvertisingRepository final : public AdvertisingRepository {
public:
    QCoro::Task<void> initialize() override {
        ++m_initializeCalls;
        if (onInitialize) {
            onInitialize();
        }
        co_return;
    }
    QCoro::Task<void> loadInterstitialAd(int) override {
        ++m_adRequests;
        co_return;
    }

    int initializeCalls() const { return m_initializeCalls; }
    int adRequests() const { return m_adRequests; }

    // Runs inside initialize(), so that a test can see when it happens.
    std::function<void()> onInitialize;

private:
    int m_initializeCalls = 0;
    int m_adRequests = 0;
};
