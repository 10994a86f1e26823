#pragma once

#include <memory>

#include "base/provider/provider_container.h"
#include "core/repository/database.h"
#include "core/repository/shared_preferences.h"
#include "core/syncing/automatic_subscription_update.h"
#include "core/syncing/best_server_search.h"
#include "platform/fake/fake_advertising_repository.h"
#include "platform/fake/fake_application_state.h"
#include "platform/fake/fake_crash_reporter.h"
#include "support/fake_http_server.h"

// What the sync worker's part of the root view reads, made for a test and put into its container:
// a database and preferences in the test's home folder, one fake server as both mirrors of the
// list (404 until a test serves a file on listPath), and fakes of the other services. Each set
// has files of its own; a provider overridden again after them takes the later value.
class SyncWorkerStandIns final {
public:
    class CountingSearch final : public BestServerSearch {
    public:
        QCoro::Task<void> findBestServers() override;
        int calls = 0;
    };
    class CountingSubscriptionUpdate final : public AutomaticSubscriptionUpdate {
    public:
        QCoro::Task<void> updateAutomaticallyAll() override;
        int calls = 0;
    };

    static constexpr const char* clientId = "740213221";
    static constexpr const char* listPath = "/privacypolicy.json";

    explicit SyncWorkerStandIns(ProviderContainer& container);
    Q_DISABLE_COPY_MOVE(SyncWorkerStandIns)

private:
    static int made;
    // Declared first: the files are named by it.
    int m_number;

public:
    FakeHttpServer mirror;
    std::shared_ptr<Database> database;
    std::shared_ptr<SharedPreferences> preferences;
    std::shared_ptr<FakeApplicationState> applicationState =
        std::make_shared<FakeApplicationState>();
    std::shared_ptr<FakeAdvertisingRepository> ads = std::make_shared<FakeAdvertisingRepository>();
    std::shared_ptr<CountingSubscriptionUpdate> subscriptions =
        std::make_shared<CountingSubscriptionUpdate>();
    std::shared_ptr<CountingSearch> search = std::make_shared<CountingSearch>();
    std::shared_ptr<FakeCrashReporter> crashReporter = std::make_shared<FakeCrashReporter>();
};
