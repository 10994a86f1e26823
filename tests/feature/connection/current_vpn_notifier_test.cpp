/*
 * Checks how the current server is chosen, stored, restored and given a location, over a real
 * database and preferences file, with the address and location lookups answered by the test. A
 * test may seed the preferences or the shared file, calls build(), then acts on the notifier or
 * reports a variable, and lets the event loop run before it looks at the state. Preferences and
 * database outlive each notifier, so a second build() plays a restart.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "base/async/completer.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database/live_query_first_result.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/test_database.h"
#include "feature/connection/current_vpn_notifier.h"
#include "platform/fake/fake_data_protection.h"
#include "support/event_loop.h"

namespace {

Vpn server(const std::string& id, const std::string& ip, const std::string& country) {
    return Vpn{.ip = ip,
               .port = 443,
               .country = country,
               .config = R"({"protocol":"socks","address":")" + ip + R"(","port":"443"})",
               .id = id,
               .protocol = VPNProtocol::socks};
}

class CurrentVpnNotifierTest : public ::testing::Test {
protected:
    // "a" and "b" have a country and a numeric address. "c" has neither, so choosing it needs both
    // lookups: host name to address, then address to location.
    CurrentVpnNotifierTest() {
        m_database->vpnDao().upsert(server("a", "198.51.100.1", "de"));
        m_database->vpnDao().upsert(server("b", "198.51.100.2", "fr"));
        m_database->vpnDao().upsert(server("c", "vpn.example.org", ""));
    }

    // On a second call the new notifier is constructed before the assignment destroys the old one,
    // so for a moment both exist over the same preferences.
    void build() {
        m_notifier = std::make_unique<CurrentVpnNotifier>(CurrentVpnNotifier::Dependencies{
            .preferences = m_preferences,
            .database = std::shared_ptr<Database>(&m_database.db(), [](Database*) {}),
            .lookUpAddress = [this](std::string host) -> QCoro::Task<std::optional<std::string>> {
                m_resolved.push_back(host);
                co_return std::optional<std::string>("203.0.113.7");
            },
            .lookUpLocation = [this](std::string address) -> QCoro::Task<IpInfo> {
                m_located.push_back(address);
                // The reference is to the completer on the heap, not to its slot in the vector, so
                // it stays valid while this coroutine waits and later lookups make the vector
                // grow.
                const auto& answer =
                    *m_locations.emplace_back(std::make_unique<Completer<IpInfo>>());
                // With the flag off the lookup stays suspended until the test completes its entry
                // in `m_locations`, which lets another choice come in between.
                if (m_answerAtOnce) {
                    m_locations.back()->complete(m_location);
                }
                co_return co_await answer.future();
            },
            .listenToVariables =
                [this](std::function<void(const Variable&)> listener) {
                    return m_variables.add(std::move(listener));
                },
            .sharedStorage = m_sharedStorage,
        });
        processEvents();
    }

    // Gives nullopt both when no server is chosen and when the chosen one has no id.
    std::optional<std::string> currentId() const {
        const auto& vpn = m_notifier->state().vpn;
        return vpn ? vpn->id : std::nullopt;
    }

    void report(const std::string& id) {
        m_variables.notify(Variable{.name = VariableName::currentVPNId, .value = id});
        processEvents();
    }

    TestDatabase m_database;
    QTemporaryDir m_folder;
    std::shared_ptr<SharedPreferencesRepository> m_preferences =
        std::make_shared<SharedPreferencesRepository>(
            SharedPreferences::open(SharedPreferences::filePathIn(m_folder.path())),
            std::make_shared<FakeDataProtection>());
    std::shared_ptr<AsyncValueNotifier<std::shared_ptr<FileKVStore>>> m_sharedStorage =
        std::make_shared<AsyncValueNotifier<std::shared_ptr<FileKVStore>>>();
    ListenerList<Variable> m_variables;
    std::vector<std::string> m_resolved;
    std::vector<std::string> m_located;
    std::vector<std::unique_ptr<Completer<IpInfo>>> m_locations;
    bool m_answerAtOnce = true;
    IpInfo m_location{.countryName = "Germany", .countryCode = "DE", .city = "Berlin"};
    // Declared last and so destroyed first, while the lists, lookups and database its callbacks
    // reach through `this` still exist.
    std::unique_ptr<CurrentVpnNotifier> m_notifier;
};

TEST_F(CurrentVpnNotifierTest, TheStoredChoiceIsRestored) {
    build();
    EXPECT_EQ(currentId(), std::nullopt);

    m_preferences->setCurrentVpnId("b");
    build();
    EXPECT_TRUE(runUntil([&] { return currentId() == "b"; }));
    EXPECT_EQ(m_notifier->state().selectedDateTime, std::nullopt);
}

// A choice forgotten (its server is in no list any more) leaves no server chosen, also for the
// next run.
TEST_F(CurrentVpnNotifierTest, AForgottenChoiceIsGoneAlsoAfterARestart) {
    build();
    m_notifier->setVpn(server("a", "198.51.100.1", "de"));
    processEvents();
    ASSERT_EQ(currentId(), "a");
    m_notifier->forget();
    EXPECT_EQ(m_notifier->state(), CurrentVpnState{});
    // The new notifier loads from the same preferences, so it would bring "a" back if forget() had
    // cleared only the state.
    build();
    processEvents();
    EXPECT_EQ(currentId(), std::nullopt);
}

TEST_F(CurrentVpnNotifierTest, AChosenServerWithACountryIsOnlyStored) {
    build();
    const DateTime now = DateTime::fromSecondsSinceEpoch(1'700'000'000);
    m_notifier->setVpn(server("a", "198.51.100.1", "de"), VpnStatus{.speed = 3}, now);
    processEvents();
    EXPECT_EQ(currentId(), "a");
    EXPECT_EQ(m_notifier->state().selectedDateTime, now);
    EXPECT_EQ(m_preferences->getCurrentVpnId(), "a");
    EXPECT_TRUE(m_located.empty());
}

TEST_F(CurrentVpnNotifierTest, AServerWithoutACountryGetsItsLocation) {
    build();
    m_notifier->setVpn(server("c", "vpn.example.org", ""));
    processEvents();
    EXPECT_EQ(m_resolved, std::vector<std::string>{"vpn.example.org"});
    EXPECT_EQ(m_located, std::vector<std::string>{"203.0.113.7"});
    ASSERT_TRUE(m_notifier->state().vpn);
    EXPECT_EQ(m_notifier->state().vpn->country, "de");
    EXPECT_EQ(m_notifier->state().vpn->city, "Berlin");
    EXPECT_EQ(m_notifier->state().vpn->ip, "vpn.example.org");
    const auto stored = runTask(firstResult(m_database->vpnDao().watchVpn("c")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->country, "de");
}

TEST_F(CurrentVpnNotifierTest, ALateLocationDoesNotReplaceANewerChoice) {
    m_answerAtOnce = false;
    build();
    m_notifier->setVpn(server("c", "vpn.example.org", ""));
    processEvents();
    m_notifier->setVpn(server("a", "198.51.100.1", "de"));
    // The first completer belongs to the lookup for "c", answered only after "a" was chosen. The
    // result still goes into the row of "c", but must not touch the choice.
    m_locations.front()->complete(m_location);
    processEvents();
    processEvents();
    EXPECT_EQ(currentId(), "a");
    EXPECT_EQ(runTask(firstResult(m_database->vpnDao().watchVpn("c")))->country, "de");

    // A location named "error" counts as no answer. The server is handed over without a country
    // again, and its lookup, the last in the list, leaves the country empty.
    m_location.countryName = "error";
    m_notifier->setVpn(server("c", "vpn.example.org", ""));
    processEvents();
    m_locations.back()->complete(m_location);
    processEvents();
    EXPECT_EQ(m_notifier->state().vpn->country, "");
}

// The core reports the server it switched to: that server becomes the choice, also when it is
// the one stored when the notifier was made (a switch back to it); an empty report or one of the
// choice itself changes nothing.
TEST_F(CurrentVpnNotifierTest, TheServerTheCoreSwitchedToBecomesTheChoice) {
    m_preferences->setCurrentVpnId("a");
    build();
    EXPECT_TRUE(runUntil([&] { return currentId() == "a"; }));

    report("b");
    EXPECT_TRUE(runUntil([&] { return currentId() == "b"; }));
    EXPECT_EQ(m_preferences->getCurrentVpnId(), "b");
    report("");
    EXPECT_EQ(currentId(), "b");

    report("a");
    EXPECT_TRUE(runUntil([&] { return currentId() == "a"; }));
    EXPECT_EQ(m_preferences->getCurrentVpnId(), "a");

    // The seeded row of "c" has no country, so "nl" shows that the choice as handed over is still
    // there after the core reports the same id.
    m_notifier->setVpn(server("c", "vpn.example.org", "nl"));
    processEvents();
    report("c");
    // That nothing changes can be checked only once the spawned tasks have ended; earlier, a
    // reload still under way would go unnoticed.
    ASSERT_TRUE(runUntilSpawnedTasksEnd());
    EXPECT_EQ(currentId(), "c");
    EXPECT_EQ(m_notifier->state().vpn->country, "nl");
}

TEST_F(CurrentVpnNotifierTest, TheSharedFileHandsOverItsServerOnce) {
    const std::string folder = m_folder.path().toStdString();
    {
        QFile file(QString::fromStdString(folder + "/" + FileKVStore::fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"current_vpn_id":"b"})");
    }
    m_sharedStorage->setData(runTask(FileKVStore::init(folder)));
    // Gives the notifier's own load a different id, so the two sources compete: "a" from the
    // preferences, "b" from the shared file.
    m_preferences->setCurrentVpnId("a");
    build();
    // The take-over started later than the notifier's own load, and wins.
    EXPECT_TRUE(runUntil([&] { return currentId() == "b"; }));
    // And the notifier's own load, ended too, has not undone it.
    ASSERT_TRUE(runUntilSpawnedTasksEnd());
    EXPECT_EQ(currentId(), "b");
    EXPECT_EQ(m_preferences->getCurrentVpnId(), "b");
    // The id is gone from the file after the hand-over, so a later start would not put "b" over a
    // newer choice.
    EXPECT_EQ(runTask(FileKVStore::init(folder))->currentVPNId().value_or(""), "");
}

}  // namespace
