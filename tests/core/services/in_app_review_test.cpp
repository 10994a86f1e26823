#include "core/services/in_app_review.h"

#include <optional>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "core/repository/preference_keys.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_repository.h"
#include "platform/fake/fake_data_protection.h"
#include "platform/fake/fake_store_review_service.h"
#include "support/log_capture.h"
#include "support/test_clock.h"

namespace {

constexpr std::int64_t week = 604'800'000;

class InAppReviewTest : public ::testing::Test {
protected:
    InAppReviewTest()
        : store(SharedPreferences::open(folder.filePath(QStringLiteral("prefs.json")))),
          preferences(std::make_shared<SharedPreferencesRepository>(
              store, std::make_shared<FakeDataProtection>())),
          review(preferences, listing, clock) {}

    // A folder of the test's own: the home folder is the whole program's when it runs its tests
    // in one process.
    QTemporaryDir folder;
    TestClock clock;
    std::shared_ptr<SharedPreferences> store;
    std::shared_ptr<SharedPreferencesRepository> preferences;
    std::shared_ptr<FakeStoreReviewService> listing = std::make_shared<FakeStoreReviewService>();
    InAppReview review;
};

}  // namespace

// Within the first week after the installation nothing opens; after it, and when the installation
// date is unknown, the listing opens once unless the application was rated.
TEST_F(InAppReviewTest, AutomaticPromptTable) {
    const struct {
        std::optional<std::int64_t> installedMillisecondsAgo;
        bool rated;
        int openings;
    } cases[] = {
        {0, false, 0},
        {week - 1, false, 0},
        {week, false, 0},
        {week + 1, false, 1},
        {30 * 86'400'000LL, false, 1},
        {30 * 86'400'000LL, true, 0},
        {std::nullopt, false, 1},
        {std::nullopt, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "installed " << c.installedMillisecondsAgo.value_or(-1)
                                        << " ms ago, rated " << c.rated);
        store->clear();
        auto fresh = std::make_shared<FakeStoreReviewService>();
        InAppReview subject(preferences, fresh, clock);
        if (c.installedMillisecondsAgo) {
            store->setInt(PreferenceKeys::installationDate,
                          clock.nowMilliseconds() - *c.installedMillisecondsAgo);
        }
        if (c.rated) {
            preferences->setAppRated();
        }
        subject.openRateAppDialogAutomatically();
        EXPECT_EQ(fresh->openings(), c.openings);
        // Asked again, as every show of the home screen does, it never opens a second time.
        subject.openRateAppDialogAutomatically();
        EXPECT_EQ(fresh->openings(), c.openings);
    }
}

// The flag is stored before the listing opens, also when the listing cannot be opened, so that a
// failing opener does not bring the prompt back on every show.
TEST_F(InAppReviewTest, RatedFlagIsStoredBeforeTheListingOpens) {
    std::optional<bool> ratedWhenOpened;
    listing->onOpen = [&] { ratedWhenOpened = preferences->isAppRated(); };
    listing->opens = false;
    LogCapture logs;

    review.openRateAppDialogAutomatically();
    EXPECT_EQ(ratedWhenOpened, true);
    EXPECT_EQ(logs.matching(LogLevel::Warning, "could not be opened").size(), 1u);
    review.openRateAppDialogAutomatically();
    EXPECT_EQ(listing->openings(), 1);
}

// The user's own request opens the listing each time, rated or not.
TEST_F(InAppReviewTest, RateAppAlwaysOpensTheListing) {
    review.rateApp();
    review.rateApp();
    EXPECT_EQ(listing->openings(), 2);
    EXPECT_TRUE(preferences->isAppRated());
}
