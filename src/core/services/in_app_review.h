#pragma once

#include <chrono>
#include <memory>

#include <QtGlobal>

#include "base/async/clock.h"
#include "base/provider/provider.h"
#include "base/provider/provider_container.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/services/store_review_service.h"

class SharedPreferencesRepository;

// Asks the user to rate the application. The automatic prompt opens the store listing once, when
// the application has been installed for more than `waitAfterInstallation` (at once when the
// installation date is unknown) and was not rated yet. "is_app_rated" is stored before the listing
// opens, so that a prompt that fails or is asked again meanwhile never opens it a second time. The
// home screen asks once each time it is shown, not on every change it redraws for.
class InAppReview final {
public:
    static constexpr std::chrono::seconds waitAfterInstallation{604800};

    InAppReview(std::shared_ptr<SharedPreferencesRepository> preferences,
                std::shared_ptr<StoreReviewService> store, Clock& clock);
    Q_DISABLE_COPY_MOVE(InAppReview)

    void openRateAppDialogAutomatically();
    // The user's own request (the drawer's rate entry): opens the listing, rated or not.
    void rateApp();

private:
    std::shared_ptr<SharedPreferencesRepository> m_preferences;
    std::shared_ptr<StoreReviewService> m_store;
    Clock& m_clock;
};

inline const Provider<InAppReview> inAppReviewProvider{
    "inAppReviewProvider", [](ProviderContainer& container) {
        return std::make_shared<InAppReview>(container.read(sharedPreferencesRepositoryProvider),
                                             container.read(storeReviewServiceProvider),
                                             Clock::system());
    }};
