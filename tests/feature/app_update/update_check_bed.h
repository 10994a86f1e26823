#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDir>

#include "core/repository/http_repository.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_repository.h"
#include "feature/app_update/app_updater_notifier.h"
#include "platform/fake/fake_data_protection.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/test_clock.h"

// An update file of this build's system (or of `os`), newer than the running build 100 when
// `build` is above it.
inline QByteArray updateFile(int build, bool required, const std::string& os = "linux") {
    return QByteArray::fromStdString(
        R"({"version":"2.0.0","buildVersion":)" + std::to_string(build) + R"(,"required":)" +
        (required ? "true" : "false") +
        R"(,"description":{"en":"Faster start","de":"Schnellerer Start"},"urls":[)"
        R"({"os":"windows","store":"https://store.example/w","direct":"https://dl.example/w"},)"
        R"({"os":")" +
        os + R"(","store":"https://store.example/l","direct":"https://dl.example/l"}]})");
}

// The update check of one run against two local servers (the two addresses, in order), with the
// preferences in the test's folder, running build 100, in English.
struct UpdateCheckBed {
    UpdateCheckBed() { makeRun(); }

    // A later start of the application: a fresh check over the same preferences.
    void makeRun() {
        updater = std::make_shared<AppUpdaterNotifier>(
            AppUpdaterNotifier::Services{
                .http = http,
                .preferences = preferences,
                .package = {.version = "1.0.0", .buildNumber = buildNumber},
                .language = [this] { return language; },
                .clock = &clock,
            },
            AppUpdaterNotifier::Options{
                .addresses = {first.url(QStringLiteral("/app-update.json")).toStdString(),
                              second.url(QStringLiteral("/app-update.json")).toStdString()},
                .osKey = "linux"});
    }
    void serve(FakeHttpServer& server, QByteArray body) {
        server.setReply(QStringLiteral("/app-update.json"),
                        FakeHttpServer::Reply::json(200, std::move(body)));
    }
    // Runs the check; the values it called back with.
    std::vector<bool> check() {
        std::vector<bool> calls;
        runTask(
            updater->isUpdateVersionAvailable([&calls](bool force) { calls.push_back(force); }));
        return calls;
    }

    FakeHttpServer first;
    FakeHttpServer second;
    TestClock clock;
    std::string language = "en";
    std::string buildNumber = "100";
    std::shared_ptr<HttpRepository> http =
        std::make_shared<HttpRepository>(HttpRepository::Options{});
    std::shared_ptr<SharedPreferences> store =
        SharedPreferences::open(QDir::home().filePath(QStringLiteral("prefs.json")));
    std::shared_ptr<SharedPreferencesRepository> preferences =
        std::make_shared<SharedPreferencesRepository>(store,
                                                      std::make_shared<FakeDataProtection>());
    std::shared_ptr<AppUpdaterNotifier> updater;
};
