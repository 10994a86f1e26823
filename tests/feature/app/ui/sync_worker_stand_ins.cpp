/*
 * Builds one set of test doubles in the constructor and overrides the container's providers with
 * them. The database, preferences and most fakes are shared pointers held both by the container
 * and by public members, so a test sets up or inspects through a member the same object the code
 * under test uses. The two counting classes do no work and only record that they were called.
 */
#include "feature/app/ui/sync_worker_stand_ins.h"

#include <QDir>

#include "core/app/application_state_source.h"
#include "core/app/config.h"
#include "core/repository/database_provider.h"
#include "core/repository/http_repository_providers.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/services/advertising_repository.h"
#include "core/services/crash_reporter.h"
#include "core/syncing/free_list_fixture.h"
#include "core/syncing/server_list_source.h"
#include "core/utils/dns_resolver_provider.h"
#include "core/utils/share_link/own_link_codec_provider.h"
#include "feature/geo_data/geo_dat_repository.h"
#include "platform/fake/fake_data_protection.h"
#include "platform/fake/fake_dns_resolver.h"

QCoro::Task<void> SyncWorkerStandIns::CountingSearch::findBestServers() {
    // QCoro::Task starts running at the call, so the count rises even when the caller does not
    // await the task, and the task is already finished when it is returned.
    ++calls;
    co_return;
}

QCoro::Task<void> SyncWorkerStandIns::CountingSubscriptionUpdate::updateAutomaticallyAll() {
    // Counts as CountingSearch does, in a counter of its own, and fetches nothing.
    ++calls;
    co_return;
}

int SyncWorkerStandIns::made = 0;

SyncWorkerStandIns::SyncWorkerStandIns(ProviderContainer& container)
    : m_number(++made),
      database(std::make_shared<Database>(
          Database::Options{.locateFile =
                                [number = m_number] {
                                    // The number is captured by value, not through `this`, because
                                    // the container shares the database and may keep it longer
                                    // than this object lives. The home folder is read when the
                                    // function runs.
                                    return std::filesystem::path(QDir::homePath().toStdString()) /
                                           ("stand-in-" + std::to_string(number) + ".sqlite");
                                },
                            .key = "a test key"})),
      preferences(SharedPreferences::open(
          QDir::home().filePath(QStringLiteral("stand-in-%1.json").arg(m_number)))) {
    Config config;
    config.clientId = clientId;
    container.overrideWithValue(configProvider, std::make_shared<Config>(config));
    container.overrideWithValue(databaseProvider, database);
    container.overrideWithValue(sharedPreferencesProvider, preferences);
    container.overrideWithValue(
        dataProtectionProvider,
        std::shared_ptr<DataProtection>(std::make_shared<FakeDataProtection>()));
    container.overrideWithValue(crashReporterProvider,
                                std::shared_ptr<CrashReporter>(crashReporter));
    container.overrideWithValue(httpRepositoryOptionsProvider,
                                std::make_shared<HttpRepository::Options>(HttpRepository::Options{
                                    .publicIpHost = mirror.baseUrl().toStdString(),
                                    .ipLocationHost = mirror.baseUrl().toStdString(),
                                    .logCollectionHost = mirror.baseUrl().toStdString()}));
    // Both addresses have the same path and differ only in the query, so one file served on
    // listPath answers for either. A served list has to be made with the FreeListFixture keys
    // given here.
    const std::string list = mirror.url(QString::fromLatin1(listPath)).toStdString();
    container.overrideWithValue(serverListSourceProvider,
                                std::make_shared<ServerListSource>(
                                    ServerListSource{.mirrors = {list, list + "?dl=1"},
                                                     .listKey = FreeListFixture::listKey,
                                                     .entryKey = FreeListFixture::entryKey}));
    container.overrideWithValue(bestServerSearchProvider,
                                std::shared_ptr<BestServerSearch>(search));
    container.overrideWithValue(applicationStateSourceProvider,
                                std::shared_ptr<ApplicationStateSource>(applicationState));
    container.overrideWithValue(advertisingRepositoryProvider,
                                std::shared_ptr<AdvertisingRepository>(ads));
    container.overrideWithValue(geoDatRepositoryProvider,
                                std::make_shared<GeoDatRepository>(
                                    database, [] { return QDir::homePath().toStdString(); }));
    // No member keeps this resolver; a test that wants to steer its answers overrides the provider
    // with its own.
    container.overrideWithValue(dnsResolverProvider,
                                std::shared_ptr<DnsResolver>(std::make_shared<FakeDnsResolver>()));
    // The own links of the add-server screen's import.
    container.overrideWithValue(ownLinkCodecProvider,
                                std::make_shared<OwnLinkCodec>("StandInLinkKey-0123456789abcdefg"));
    container.overrideWithValue(automaticSubscriptionUpdateProvider,
                                std::shared_ptr<AutomaticSubscriptionUpdate>(subscriptions));
}
