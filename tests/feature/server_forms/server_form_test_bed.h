/*
 * Sets up the services a server form needs and hands them out either as the notifier's
 * dependencies or as a finished notifier. The members are public: a test queues replies, changes
 * the timeout or reads request counts directly on them. What is handed out borrows from the bed,
 * so the bed has to outlive the notifiers and option callbacks made from it. The order of the
 * members matters, since some are built from earlier ones.
 */
#pragma once

#include <optional>

#include <memory>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "core/repository/dao/vpn_dao.h"
#include "core/repository/http_repository.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/repository/test_database.h"
#include "feature/server_forms/vpn_server_form_notifier.h"
#include "platform/fake/fake_data_protection.h"
#include "platform/fake/fake_device_information.h"
#include "platform/fake/fake_dns_resolver.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/test_clock.h"

// What the form notifier works on, all of the test: preferences in a temporary folder, a database,
// a name resolution, the IP-location service and the WARP service as local fake servers.
class ServerFormTestBed {
public:
    static constexpr const char* clientId = "client-1";
    static constexpr const char* berlin =
        R"({"ip":"198.51.100.7","country_code":"DE","country_name":"Germany","city":"Berlin"})";

    // The database in a temporary folder, or in the given one.
    explicit ServerFormTestBed(const std::optional<QString>& databaseFolder = std::nullopt)
        : m_database(databaseFolder ? TestDatabase(*databaseFolder) : TestDatabase()) {
        m_location.setDefaultReply(FakeHttpServer::Reply::json(200, berlin));
        restartPreferences();
    }

    // Opens the same file again with the same protection object, as a new start of the program
    // would. A notifier built earlier keeps working on the repository it was given; build a new
    // one to see the reopened store.
    void restartPreferences() {
        m_store = SharedPreferences::open(SharedPreferences::filePathIn(m_folder.path()));
        m_preferences = std::make_shared<SharedPreferencesRepository>(m_store, m_protection);
    }

    // Reads the bytes on disk, past the repository. A file that cannot be opened reads as empty
    // text, the same as an empty file.
    std::string preferenceFile() const {
        QFile file(SharedPreferences::filePathIn(m_folder.path()));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    // Uses the aliasing constructor with an empty owner: the pointer reaches the database but does
    // not keep it alive, and dropping the last copy deletes nothing. m_database stays the owner.
    std::shared_ptr<Database> database() { return {std::shared_ptr<void>(), &m_database.db()}; }

    WarpRepository::Options warpOptions() {
        return {.baseUrl = m_warp.baseUrl().toStdString(),
                .device = std::make_shared<FakeDeviceInformation>(),
                .locale = "en_US",
                .timeout = m_warpTimeout,
                .clock = &m_clock};
    }

    VpnServerFormNotifier::Dependencies dependencies() {
        // The WARP options go in as a callback on this bed, not as a value, so a changed
        // m_warpTimeout counts from the callback's next run on.
        return {.database = database(),
                .httpRepository = m_http,
                .clientId = clientId,
                .preferences = m_preferences,
                .resolver = m_dns,
                .warpOptions = [this] { return warpOptions(); },
                .clock = &m_clock};
    }

    // A notifier that has read the stored WARP server (the read's result comes on the next turn).
    std::unique_ptr<VpnServerFormNotifier> build() {
        auto notifier = std::make_unique<VpnServerFormNotifier>(dependencies());
        processEvents();
        return notifier;
    }

    // Every stored server, the newest first.
    std::vector<Vpn> servers() {
        std::vector<Vpn> rows;
        for (const VpnWithStatus& row :
             m_database->vpnDao().watchActiveVpnsWithYourStatus().fetch()) {
            rows.push_back(row.vpn);
        }
        return rows;
    }

    // Declared before the preference store that keeps its file here, so the folder is removed
    // after the bed has let go of the store.
    QTemporaryDir m_folder;
    std::shared_ptr<FakeDataProtection> m_protection = std::make_shared<FakeDataProtection>();
    std::shared_ptr<SharedPreferences> m_store;
    std::shared_ptr<SharedPreferencesRepository> m_preferences;
    TestDatabase m_database;
    std::shared_ptr<FakeDnsResolver> m_dns = std::make_shared<FakeDnsResolver>();
    FakeHttpServer m_location;
    FakeHttpServer m_warp;
    std::chrono::milliseconds m_warpTimeout{std::chrono::seconds(5)};
    TestClock m_clock;
    // Has to stay below m_location, whose address its initializer reads. The three hosts are one
    // fake server, so m_location's request count covers them together.
    std::shared_ptr<HttpRepository> m_http =
        std::make_shared<HttpRepository>(HttpRepository::Options{
            .publicIpHost = m_location.baseUrl().toStdString(),
            .ipLocationHost = m_location.baseUrl().toStdString(),
            .logCollectionHost = m_location.baseUrl().toStdString(),
            .pushPassword = "push",
        });
};
