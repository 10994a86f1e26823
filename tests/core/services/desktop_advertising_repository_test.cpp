#include "core/services/desktop_advertising_repository.h"

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "base/async/completer.h"
#include "base/errors/errors.h"
#include "core/repository/preference_keys.h"
#include "core/repository/shared_preferences.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/test_clock.h"

namespace {

constexpr std::string_view installationKey = "installationDate_1.0.0";

// A navigator whose pushed pages stay open until the test closes them.
class HeldNavigation final : public Navigation {
public:
    void go(const QString&, std::any) override {}
    QCoro::Task<std::any> push(const QString& location, std::any) override {
        pushed.push_back(location);
        m_open.push_back(std::make_unique<Completer<std::any>>());
        return m_open.back()->future();
    }
    void pop(std::any) override {}
    QString location() const override { return {}; }

    void closeTopPage() {
        m_open.back()->complete({});
        m_open.pop_back();
    }
    std::size_t openPages() const { return m_open.size(); }

    std::vector<QString> pushed;

private:
    std::vector<std::unique_ptr<Completer<std::any>>> m_open;
};

class DesktopAdvertisingRepositoryTest : public ::testing::Test {
protected:
    DesktopAdvertisingRepositoryTest()
        : preferences(SharedPreferences::open(folder.filePath(QStringLiteral("prefs.json")))),
          ads(std::string(installationKey), preferences, clock) {
        navigator->attach(navigation);
        ads.setNavigationContext(navigator);
    }

    void storeSecondsAgo(std::string_view key, std::optional<int> seconds) {
        if (seconds) {
            preferences->setInt(key, clock.nowMilliseconds() - std::int64_t{*seconds} * 1000);
        }
    }
    std::optional<std::int64_t> lastShown() const {
        return preferences->getInt(PreferenceKeys::lastShownInterstitialAdDate);
    }
    // Closes the ad page the offer waits on and lets the offer end, storing the time: an offer
    // still waiting when the test ends would resume in a later event loop (the next test's, when
    // a program runs all its tests in one process) and use this fixture's clock after it went.
    void closeTheAd(QCoro::Task<void>& offer) {
        navigation.closeTopPage();
        ASSERT_TRUE(runUntil([&] { return offer.isReady(); }));
        EXPECT_EQ(lastShown(), clock.nowMilliseconds());
    }

    // A folder of the test's own: the home folder is the whole program's when it runs its tests
    // in one process.
    QTemporaryDir folder;
    TestClock clock;
    std::shared_ptr<SharedPreferences> preferences;
    DesktopAdvertisingRepository ads;
    HeldNavigation navigation;
    std::shared_ptr<GlobalKey<Navigation>> navigator = std::make_shared<GlobalKey<Navigation>>();
};

}  // namespace

// Six hours after the first start of the running version, and ten minutes after the last ad; an
// absent date does not hold the ad back.
TEST_F(DesktopAdvertisingRepositoryTest, GateOpensAtTheExactEdges) {
    constexpr int longAgo = 10 * 86400;
    const struct {
        std::optional<int> installedSecondsAgo;
        std::optional<int> lastAdSecondsAgo;
        bool open;
    } cases[] = {
        {std::nullopt, std::nullopt, true},
        {21599, std::nullopt, false},
        {21600, std::nullopt, true},
        {21599, longAgo, false},  // a new version waits even when the last ad was long ago
        {longAgo, 599, false},
        {longAgo, 600, true},
        {std::nullopt, 599, false},
        {std::nullopt, 600, true},
        {21600, 600, true},
    };
    for (const auto& c : cases) {
        preferences->clear();
        storeSecondsAgo(installationKey, c.installedSecondsAgo);
        storeSecondsAgo(PreferenceKeys::lastShownInterstitialAdDate, c.lastAdSecondsAgo);
        EXPECT_EQ(ads.isTimeToShowAd(), c.open)
            << "installed " << c.installedSecondsAgo.value_or(-1) << " s ago, last ad "
            << c.lastAdSecondsAgo.value_or(-1) << " s ago";
    }
}

// The ad is the page "/ads-screen"; its time is stored when the page has closed, not when it
// opened. A second offer made while the page is open waits, then finds the gate closed.
TEST_F(DesktopAdvertisingRepositoryTest, ConcurrentOffersShowOneAdAndStoreOneTime) {
    auto first = ads.loadInterstitialAd(10);
    auto second = ads.loadInterstitialAd(10);
    processEvents();
    ASSERT_EQ(navigation.pushed, std::vector<QString>{QStringLiteral("/ads-screen")});
    EXPECT_FALSE(lastShown());

    clock.advance(std::chrono::seconds(40));
    const auto closedAt = clock.nowMilliseconds();
    navigation.closeTopPage();
    ASSERT_TRUE(runUntil([&] { return first.isReady() && second.isReady(); }));

    EXPECT_EQ(navigation.pushed.size(), 1u);
    EXPECT_EQ(lastShown(), closedAt);

    // Ten minutes later the next offer shows the next ad.
    clock.advance(std::chrono::seconds(600));
    auto third = ads.loadInterstitialAd(10);
    ASSERT_TRUE(runUntil([&] { return navigation.openPages() == 1; }));
    EXPECT_EQ(navigation.pushed.size(), 2u);
    closeTheAd(third);
}

// Without a screen to show it on, an offer waits 3 s for one; a screen that comes meanwhile gets
// the ad, and without one the ad is skipped and no time stored, so the next offer may show it.
TEST_F(DesktopAdvertisingRepositoryTest, OfferWaitsThreeSecondsForAScreen) {
    for (const bool screenComes : {false, true}) {
        SCOPED_TRACE(screenComes ? "a screen comes" : "no screen");
        navigation.pushed.clear();
        auto key = std::make_shared<GlobalKey<Navigation>>();
        ads.setNavigationContext(key);
        LogCapture logs;

        auto offer = ads.loadInterstitialAd(10);
        clock.advance(std::chrono::milliseconds(2999));
        processEvents();
        EXPECT_FALSE(offer.isReady());
        if (screenComes) {
            key->attach(navigation);
        }
        clock.advance(std::chrono::milliseconds(1));
        processEvents();

        if (screenComes) {
            ASSERT_EQ(navigation.pushed.size(), 1u);
            navigation.closeTopPage();
            ASSERT_TRUE(runUntil([&] { return offer.isReady(); }));
            EXPECT_EQ(lastShown(), clock.nowMilliseconds());
        } else {
            ASSERT_TRUE(runUntil([&] { return offer.isReady(); }));
            EXPECT_TRUE(navigation.pushed.empty());
            EXPECT_FALSE(lastShown());
            EXPECT_EQ(logs.matching(LogLevel::Fine, "No screen").size(), 1u);
        }
    }
}

// No context set at all behaves like a context without a screen.
TEST_F(DesktopAdvertisingRepositoryTest, OfferWithoutContextSkips) {
    DesktopAdvertisingRepository fresh(std::string(installationKey), preferences, clock);
    auto offer = fresh.loadInterstitialAd(10);
    clock.advance(DesktopAdvertisingRepository::contextWait);
    ASSERT_TRUE(runUntil([&] { return offer.isReady(); }));
    EXPECT_FALSE(lastShown());
}

// Disabled ads are not offered, whatever the gate says.
TEST_F(DesktopAdvertisingRepositoryTest, DisabledAdsAreNotOffered) {
    ads.setAdsDisabled(true);
    runTask(ads.loadInterstitialAd(10));
    EXPECT_TRUE(navigation.pushed.empty());
}

// An offer that fails (a date stored as text) releases the lock, so later offers still run.
TEST_F(DesktopAdvertisingRepositoryTest, FailedOfferReleasesTheLock) {
    preferences->setString(PreferenceKeys::lastShownInterstitialAdDate, "yesterday");
    EXPECT_THROW(runTask(ads.loadInterstitialAd(10)), TypeError);

    preferences->remove(PreferenceKeys::lastShownInterstitialAdDate);
    auto offer = ads.loadInterstitialAd(10);
    ASSERT_TRUE(runUntil([&] { return navigation.openPages() == 1; }));
    closeTheAd(offer);
}

// The desktop has no banners, and its set-up does nothing.
TEST_F(DesktopAdvertisingRepositoryTest, BannersAreEmpty) {
    runTask(ads.initialize());
    EXPECT_FALSE(runTask(ads.loadBannerAd()));
    EXPECT_TRUE(navigation.pushed.empty());
}
