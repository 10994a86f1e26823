/*
 * Decides when to ask for a rating and opens the store listing. The automatic path checks the
 * installation date and the rated flag, then joins the user's own path in rateApp().
 */
#include "core/services/in_app_review.h"

#include "base/logging/logger.h"
#include "core/repository/shared_preferences_repository.h"

InAppReview::InAppReview(std::shared_ptr<SharedPreferencesRepository> preferences,
                         std::shared_ptr<StoreReviewService> store, Clock& clock)
    : m_preferences(std::move(preferences)), m_store(std::move(store)), m_clock(clock) {}

void InAppReview::openRateAppDialogAutomatically() {
    const auto installed = m_preferences->getInstallationDate();
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(waitAfterInstallation);
    // The wait is 604,800,000 milliseconds, and a prompt at exactly that age is still held back.
    if (installed && m_clock.nowMilliseconds() <= *installed + wait.count()) {
        return;
    }
    if (!m_preferences->isAppRated()) {
        rateApp();
    }
}

void InAppReview::rateApp() {
    m_preferences->setAppRated();
    if (!m_store->openStoreListing()) {
        Logger::get("InAppReview").warning("The application's listing could not be opened");
    }
}
