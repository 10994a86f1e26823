#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotimer.h>
#include <QFile>
#include <QTemporaryDir>

#include "core/repository/dao/geo_dat_dao.h"
#include "core/repository/dao/routing_rule_dao.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/repository/test_database.h"
#include "platform/fake/fake_data_protection.h"
#include "platform/fake/fake_dns_resolver.h"

// The preference file, the database and the name resolution the settings use, all of the test.
class SettingsTestBed {
public:
    SettingsTestBed() { restartPreferences(); }

    // A new store over the same file, as the next run opens it.
    void restartPreferences() {
        m_store = SharedPreferences::open(SharedPreferences::filePathIn(m_folder.path()));
        m_preferences = std::make_shared<SharedPreferencesRepository>(m_store, m_protection);
    }

    // The preference file as written, members in file order; "" when there is none.
    std::string preferenceFile() const {
        QFile file(SharedPreferences::filePathIn(m_folder.path()));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    // The test's database, owned by the test bed.
    std::shared_ptr<Database> database() { return {std::shared_ptr<void>(), &m_database.db()}; }

    void addRule(RuleType type, std::string value, bool active = true) {
        m_database->routingRuleDao().upsert(
            RoutingRule{.type = type,
                        .value = std::move(value),
                        .status = active,
                        .createDate = DateTime::fromSecondsSinceEpoch(1'700'000'000)});
    }
    void addGeo(std::string id, GeoType type, std::vector<std::string> entries) {
        m_database->geoDatDao().upsert(
            GeoDat{.geoType = type,
                   .countryType = id,
                   .value = std::move(entries),
                   .createDate = DateTime::fromSecondsSinceEpoch(1'700'000'000),
                   .id = id});
    }

    QTemporaryDir m_folder;
    std::shared_ptr<FakeDataProtection> m_protection = std::make_shared<FakeDataProtection>();
    std::shared_ptr<SharedPreferences> m_store;
    std::shared_ptr<SharedPreferencesRepository> m_preferences;
    TestDatabase m_database;
    std::shared_ptr<FakeDnsResolver> m_dns = std::make_shared<FakeDnsResolver>();
};

// The fake's answers, each after a short wait, so that look-ups are still running when the caller
// goes on.
class DelayedDnsResolver final : public DnsResolver {
public:
    explicit DelayedDnsResolver(std::shared_ptr<FakeDnsResolver> answers)
        : m_answers(std::move(answers)) {}

    QCoro::Task<std::vector<QHostAddress>> lookup(std::string host) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        auto answer = m_answers->lookup(std::move(host));
        std::vector<QHostAddress> addresses = co_await std::move(answer);
        co_return addresses;
    }

private:
    std::shared_ptr<FakeDnsResolver> m_answers;
};

inline QHostAddress hostAddress(const char* text) {
    return QHostAddress(QString::fromLatin1(text));
}
