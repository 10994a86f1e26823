/*
 * Checks how the speed tester measures servers, chooses and sorts them, and cleans up after a stop
 * or a failure; the list shuffling is tested on its own at the end. The bed supplies the TCP
 * connects, the channel, the clock and the settings. A test marks addresses as unreachable,
 * refused or failing, runs a task of the notifier, then reads the recorded calls, the stored rows
 * and the published state. Waits on the bed's clock end when a test advances it, so a task must
 * reach its wait before the clock moves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "base/async/spawn_guarded.h"
#include "core/assets/constants.h"
#include "core/model/enum_names.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/dao/vpn_status_dao.h"
#include "feature/home/servers/server_item_texts.h"
#include "feature/settings/settings_preferences.h"
#include "feature/speed_tester/speed_test_figures.h"
#include "feature/speed_tester/speed_tester_notifier.h"
#include "feature/speed_tester/vpn_list_order.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "shared_channel/channel_error.h"
#include "support/event_loop.h"

#include "speed_tester_test_bed.h"

namespace {

using namespace std::chrono_literals;
using SpeedTestFigures::fallbackSite;

class SpeedTesterNotifierTest : public ::testing::Test {
protected:
    // Built on first use, so a test can prepare the bed beforehand. Later calls return the same
    // object, and with it the state and the locks an earlier run left, which the tests of repeated
    // runs rely on.
    std::shared_ptr<SpeedTesterNotifier> notifier() {
        if (!m_notifier) {
            m_notifier = m_bed.makeNotifier();
        }
        return m_notifier;
    }

    // The servers "s1" … "sN" on 10.0.0.1 … 10.0.0.N.
    void storeServers(int count) {
        for (int i = 1; i <= count; ++i) {
            // The number is also the last part of the address, so a test can name a server by id
            // or by address: "s3" is 10.0.0.3. The common start "10.0.0." covers them all at once.
            m_bed.storeServer("s" + std::to_string(i), "10.0.0." + std::to_string(i));
        }
    }

    // The state a finished run must leave, whether it succeeded, failed or was stopped. The first
    // three checks ask whether a value is present, so even a progress of 0 would fail. The click
    // flags may be empty or false, but not true; tests that need exactly false check that
    // themselves.
    static void expectIdle(const SpeedTesterState& state) {
        EXPECT_FALSE(state.started) << state.toString();
        EXPECT_FALSE(state.progress) << state.toString();
        EXPECT_FALSE(state.testLog) << state.toString();
        EXPECT_NE(state.startClicked, std::optional(true)) << state.toString();
        EXPECT_NE(state.fastVPNClicked, std::optional(true)) << state.toString();
        EXPECT_NE(state.yourVPNClicked, std::optional(true)) << state.toString();
    }

    SpeedTesterTestBed m_bed;
    std::shared_ptr<SpeedTesterNotifier> m_notifier;
};

TEST_F(SpeedTesterNotifierTest, PortsOutsideTheRangeGiveMinusOneWithoutAnAttempt) {
    // The ports are wider than 16 bits so that the range check sees the real number. Cut to 16
    // bits first, 70000 would turn into 4464 and -1 into 65535, and both would pass for valid
    // ports.
    for (const std::int64_t port : {-1, 65536, 70000}) {
        EXPECT_EQ(runTask(notifier()->socketConnectTime("10.0.0.1", port)), -1) << port;
    }
    EXPECT_TRUE(m_bed.tcpAttempts.empty());

    m_bed.unreachable = {"10.0.0.9"};
    EXPECT_EQ(runTask(notifier()->socketConnectTime("10.0.0.9", 443)), -1);
    // The highest valid port is tried. The result 0 means a connect that took no measurable time
    // and must not be confused with the failure value -1.
    EXPECT_EQ(runTask(notifier()->socketConnectTime("10.0.0.1", 65535)), 0);
    // The attempt that failed is recorded as well, so the list proves that both ports reached the
    // connect and the three invalid ones did not.
    EXPECT_EQ(m_bed.tcpAttempts, (std::vector<std::string>{"10.0.0.9:443", "10.0.0.1:65535"}));
}

TEST_F(SpeedTesterNotifierTest, TheMeasurementIdNamesProtocolAddressPortAndSiteHost) {
    const Vpn vmess{.ip = "1.2.3.4", .port = 443, .protocol = VPNProtocol::vmess};
    // The site contributes its host and nothing else: scheme and path are dropped. Without a site
    // the dash stays, so the id keeps its shape.
    EXPECT_EQ(ServerMeasurement::measurementId(vmess, "https://example.com/generate_204"),
              "vmess1.2.3.4:443-example.com");
    EXPECT_EQ(ServerMeasurement::measurementId(vmess, std::nullopt), "vmess1.2.3.4:443-");

    // The call carries the same id, the URL and the time-out as text.
    const Vpn server = m_bed.storeServer("s1", "10.0.0.1");
    const auto result =
        runTask(notifier()->hostDomainReachability("https://example.com/x", 1, 0, 4, server));
    EXPECT_EQ(result.delay, m_bed.delay);
    const auto calls = m_bed.channel->callsOf(SpeedTesterTestBed::measure);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments.at("id"), "socks10.0.0.1:1080-example.com");
    EXPECT_EQ(calls[0].arguments.at("url"), "https://example.com/x");
    EXPECT_EQ(calls[0].arguments.at("timeout"), "4");
    // The address is looked for anywhere in the configuration text, which leaves the layout of the
    // configuration free to change.
    EXPECT_NE(calls[0].arguments.at("config").find("10.0.0.1"), std::string::npos);
}

TEST_F(SpeedTesterNotifierTest,
       ARefusalOrFailureGivesMinusOneAtOnceAndSilenceWaitsTimeOutAndAHalf) {
    const Vpn server = m_bed.storeServer("s1", "10.0.0.1");
    m_bed.refused = {"10.0.0.1"};
    EXPECT_EQ(runTask(notifier()->hostDomainReachability("a.example", 1, 1, 3, server)).delay, -1);
    // No sleeper is left on the clock, so the refusal ended the measurement without waiting for
    // the time-out.
    EXPECT_EQ(m_bed.clock().sleeperCount(), 0u);

    m_bed.refused.clear();
    m_bed.channel->setFailure(SpeedTesterTestBed::measure, "no core");
    EXPECT_EQ(runTask(notifier()->hostDomainReachability("a.example", 1, 1, 3, server)).delay, -1);
    // The report can arrive after the result, hence the wait for it instead of a direct check.
    ASSERT_TRUE(runUntil([&] { return m_bed.crashReporter->reports().size() == 1; }));
    EXPECT_EQ(m_bed.crashReporter->reports()[0].error,
              "Failed to start measureOutboundDelay: 'no core'.");

    // The host accepts the call, but no answer ever follows. This is the silent case, which the
    // time-out alone can end.
    m_bed.channel->setHandler(SpeedTesterTestBed::measure,
                              [](const VpnChannel::Arguments&) { return QVariant(true); });
    bool done = false;
    MeasurementResult result;
    // Started without waiting, because the clock has to be advanced while the measurement is
    // pending. The coroutine receives its data as parameters: the lambda object is gone after this
    // statement, and captures would be gone with it. The two references point to locals of the
    // test, which live until it has finished.
    spawnGuarded([](std::shared_ptr<SpeedTesterNotifier> tester, Vpn vpn, bool& finished,
                    MeasurementResult& out) -> QCoro::Task<void> {
        auto measuring = tester->hostDomainReachability("a.example", 1, 1, 3, vpn);
        out = co_await std::move(measuring);
        finished = true;
    }(notifier(), server, done, result));
    // Lets the measurement start its wait, so that the time-out counts from the clock's present
    // time.
    processEvents();
    // A time-out of 3 s plus half a second makes 3500 ms. After 3499 ms the task must still wait;
    // the next millisecond ends it.
    m_bed.clock().advance(3499ms);
    processEvents();
    EXPECT_FALSE(done);
    m_bed.clock().advance(1ms);
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(result.delay, -1);
    // Running into the time-out is reported too, as the second report after the failed start
    // above.
    EXPECT_TRUE(runUntil([&] { return m_bed.crashReporter->reports().size() == 2; }));
}

TEST_F(SpeedTesterNotifierTest, AFailingCheckSiteIsRetriedOnlyWhileARunGoesOn) {
    std::vector<std::string> sites;
    // Eleven sites, one more than ten, because the number of tries changes between these two
    // counts. The failing site7 is among the first ten, so it takes part in both cases below.
    for (int i = 0; i < 11; ++i) {
        sites.push_back("https://site" + std::to_string(i) + ".example/");
    }
    m_bed.failing = {"site7.example"};
    const Vpn server = m_bed.storeServer("s1", "10.0.0.1");

    // Outside a run: once.
    std::vector<Domain> domains;
    for (const auto& site : sites) {
        domains.push_back(Domain{.domainName = site});
    }
    const SiteCheck check = runTask(notifier()->checkUserSitesAccessibility(3, domains, server));
    // One failing site is enough to fail the whole check, and the findings name that site.
    EXPECT_EQ(check.delay, -1);
    EXPECT_EQ(check.findings, "SiteChecker: 10.0.0.1 - Checked https://site7.example/ -1 ms");
    EXPECT_EQ(m_bed.measurementsOf("site7.example"), 1u);
    EXPECT_EQ(m_bed.measurementsOf("site0.example"), 1u);

    // Within a run over every server: three times in all with eleven sites, twice with ten.
    for (const auto& [count, tries] : std::vector<std::pair<int, std::size_t>>{{11, 3}, {10, 2}}) {
        // A bed of its own for each count, so that the measurements counted below start from zero.
        SpeedTesterTestBed bed;
        bed.failing = {"site7.example"};
        bed.replaceCheckSites(std::vector<std::string>(sites.begin(), sites.begin() + count));
        bed.storeServer("s1", "10.0.0.1");
        const auto tester = bed.makeNotifier();
        runTask(tester->runSpeedTester(SpeedTestMode::http));
        // Repeats go to the site that failed. With eleven sites site7 is measured three times,
        // while site0, which passed, is not asked again.
        EXPECT_EQ(bed.measurementsOf("site7.example"), tries) << count;
        EXPECT_EQ(bed.measurementsOf("site0.example"), 1u) << count;
        // A server that fails a check site ends up without a delay, even though its other sites
        // answered.
        EXPECT_FALSE(bed.statusOf("s1")->yourSpeed);
        EXPECT_FALSE(bed.testRowOf("s1")->siteChecker);
        // The run's end shows for a while; let it pass before the clock goes.
        bed.clock().advance(3s);
        processEvents();
    }
}

TEST_F(SpeedTesterNotifierTest, TheTestRowTellsWhichStepFailed) {
    const Vpn dead = m_bed.storeServer("dead", "10.0.0.9");
    m_bed.unreachable = {"10.0.0.9"};
    EXPECT_EQ(
        runTask(notifier()->speedTest(dead, 3, 1, Constants::connectionTestUrl().front())).delay,
        -1);
    auto row = m_bed.testRowOf("dead");
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->telnet);
    EXPECT_EQ(row->error, "Telnet: 10.0.0.9 - -1 ms");
    // Once the TCP connect has failed the core is not asked at all.
    EXPECT_EQ(m_bed.measurementsOf("10.0.0.9"), 0u);

    // Both connectivity checks fail: the last one is recorded.
    const Vpn blind = m_bed.storeServer("blind", "10.0.0.8");
    m_bed.failing = {"10.0.0.8"};
    EXPECT_EQ(
        runTask(notifier()->speedTest(blind, 3, 1, Constants::connectionTestUrl().front())).delay,
        -1);
    row = m_bed.testRowOf("blind");
    EXPECT_TRUE(row->telnet);
    EXPECT_FALSE(row->google204);
    EXPECT_EQ(row->error, "cp.cloudflare.com: 10.0.0.8 - -1 ms");
    // Both check addresses were tried. The error names the second, since its result replaced the
    // first one's.
    EXPECT_EQ(m_bed.measurementsOf("10.0.0.8"), 2u);

    // Without any check address the fallback decides; 0 is a result but no passed check.
    m_bed.replaceCheckSites({});
    m_bed.delay = 0;
    const Vpn quick = m_bed.storeServer("quick", "10.0.0.7");
    EXPECT_EQ(runTask(notifier()->speedTest(quick, 3, 1, Domain{.domainName = "http://fb.example"}))
                  .delay,
              0);
    row = m_bed.testRowOf("quick");
    EXPECT_FALSE(row->google204);
    EXPECT_EQ(row->error, "fb.example: 10.0.0.7 - 0 ms");
}

TEST_F(SpeedTesterNotifierTest, ASingleServerTestThatFailedReleasesItsLock) {
    const Vpn server = m_bed.storeServer("s1", "10.0.0.1");
    const Domain fallback = Constants::connectionTestUrl().front();
    // The connect throws instead of reporting -1, which takes the path of an unexpected error
    // through the test.
    m_bed.tcpThrows = true;
    EXPECT_ANY_THROW(
        runTask(notifier()->testVPNServerDownloadSpeed(VpnWithStatus{server}, fallback)));
    // The row is there although the test broke off, so it was written before or despite the
    // exception.
    EXPECT_TRUE(m_bed.testRowOf("s1"));

    m_bed.tcpThrows = false;
    // The same notifier runs again; getting a figure shows that the failed test did not keep it
    // locked.
    const auto tested = runTask(
        notifier()->testVPNServerDownloadSpeed(VpnWithStatus{server}, fallback, 3, 1, true));
    ASSERT_TRUE(tested.status);
    EXPECT_EQ(tested.status->yourSpeed, 40.0);
    // The delay is stored as a delay; an own server has no speed figure.
    EXPECT_EQ(m_bed.statusOf("s1")->yourSpeed, 40.0);
    EXPECT_EQ(m_bed.statusOf("s1")->speed, 0.0);

    // A later failure clears the stored delay rather than keeping the old one.
    m_bed.failing = {"10.0.0.1"};
    // The server goes in together with its earlier status of 40 ms, so the old figure is at hand
    // and must not be written back when the new measurement fails.
    runTask(notifier()->testVPNServerDownloadSpeed(tested, fallback));
    EXPECT_FALSE(m_bed.statusOf("s1")->yourSpeed);
}

TEST_F(SpeedTesterNotifierTest, TheSearchStopsOnceMoreThanNServersWereTestedAndOnePassed) {
    storeServers(20);
    m_bed.preferences().setShowcaseTutorialShown(1);
    // The search goes on until more than this number were tested: 15 gives 16 tests, which leaves
    // four of the twenty servers untouched.
    m_bed.settings = m_bed.settings.copyWith({.minimumIterationForSpeedTester = 15});
    runTask(notifier()->findBestServers(true, false));
    EXPECT_EQ(m_bed.tcpAttempts.size(), 16u);
    const auto& state = notifier()->state();
    ASSERT_TRUE(state.bestVPNServers);
    EXPECT_EQ(state.bestVPNServers->size(), 16u);
    expectIdle(state);
    // Stricter than the idle check: the flag has to be false, not just empty.
    EXPECT_EQ(state.fastVPNClicked, std::optional(false));
}

// A round asks the host for one core that carries all of its candidates, tests them through it
// at the same time and ends it afterwards; each measurement is still a request of its own.
TEST_F(SpeedTesterNotifierTest, ARoundAsksForOneMeasurementCoreForAllItsCandidates) {
    storeServers(20);
    // The host agrees to run a shared core, so the round goes on to test its candidates through
    // it.
    m_bed.channel->setAnswer("startMeasurementCore", QVariant(true));
    m_bed.settings = m_bed.settings.copyWith({.minimumIterationForSpeedTester = 15});
    runTask(notifier()->findBestServers(true, false));
    const auto starts = m_bed.channel->callsOf("startMeasurementCore");
    ASSERT_EQ(starts.size(), 1u);
    // The configurations travel as one JSON array in a text argument, one entry for each of the 16
    // candidates (15 plus one).
    const Json configurations = Json::parse(starts[0].arguments.at("configs"));
    ASSERT_TRUE(configurations.is_array());
    EXPECT_EQ(configurations.size(), 16u);
    const auto stops = m_bed.channel->callsOf("stopMeasurementCore");
    ASSERT_EQ(stops.size(), 1u);
    // The core is ended under the id it was started with; with another id the host could not tell
    // which one to stop.
    EXPECT_EQ(stops[0].arguments.at("id"), starts[0].arguments.at("id"));
    // The common address start counts the measurements of all servers together: 16 candidates, one
    // request each.
    EXPECT_EQ(m_bed.measurementsOf("10.0.0."), 16u);
    EXPECT_EQ(notifier()->state().bestVPNServers->size(), 16u);
}

TEST_F(SpeedTesterNotifierTest, NoPassingServerTestsOneMoreThanTheMaximumAndRetriesTheReachable) {
    storeServers(25);
    // All servers accept the TCP connect and then fail their measurement, so none can be chosen,
    // yet all that were tested qualify for a retry.
    m_bed.failing = {"10.0.0."};
    m_bed.settings = m_bed.settings.copyWith({.maximumIterationForSpeedTester = 20});
    std::vector<int> progress;
    const auto listening = notifier()->listen([&](const SpeedTesterState& state) {
        // States without a progress value are skipped; the list holds just the published numbers,
        // in their order.
        if (state.progress) {
            progress.push_back(*state.progress);
        }
    });
    const auto chosen = runTask(notifier()->getFastestVPN(std::nullopt, false));
    EXPECT_FALSE(chosen);
    // 21 in the first round; then twice those 21, the only ones with a passed TCP connect.
    EXPECT_EQ(m_bed.tcpAttempts.size(), 3u * 21u);
    // The three rounds publish 100 six times between them. The count is exact, so a change in how
    // often the end of a round is announced shows up here.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 6);
    expectIdle(notifier()->state());
}

TEST_F(SpeedTesterNotifierTest, APassingCurrentServerIsChosenWithoutTestingOthers) {
    storeServers(5);
    // The third row as the query returns it, whichever server that is. The checks below therefore
    // use its own id and address.
    const auto current = m_bed.database().vpnDao().watchYourVpnsWithStatus("me").fetch().at(2);
    const auto chosen = runTask(notifier()->getFastestVPN(current, false));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->vpn.id, current.vpn.id);
    // One attempt in all: the other four servers were not touched.
    EXPECT_EQ(m_bed.tcpAttempts, (std::vector<std::string>{current.vpn.ip + ":1080"}));
    // The connect path does not store the current server's figure.
    EXPECT_FALSE(m_bed.statusOf(*current.vpn.id));
    expectIdle(notifier()->state());
}

TEST_F(SpeedTesterNotifierTest, ASearchWhileConnectedRoutesTheCandidatesAroundTheTunnel) {
    storeServers(3);
    // With s1 as the current server and the first two failing, s3 is the one server left that can
    // be chosen.
    m_bed.preferences().setCurrentVpnId("s1");
    m_bed.failing = {"10.0.0.1", "10.0.0.2"};
    const auto chosen = runTask(notifier()->getFastestVPN(std::nullopt, true));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->vpn.id, "s3");
    // One activation and one deactivation per round that ran.
    ASSERT_EQ(m_bed.sentVariables.size(), 2u);
    for (const auto& variable : m_bed.sentVariables) {
        EXPECT_EQ(variable.name, VariableName::configForSpeedTestAction);
    }
    const Json activated = Json::parse(m_bed.sentVariables[0].value);
    const Json restored = Json::parse(m_bed.sentVariables[1].value);
    EXPECT_NE(activated["routing"].dump().find("10.0.0.2"), std::string::npos);
    EXPECT_EQ(restored["routing"].dump().find("10.0.0.2"), std::string::npos);

    // A core that never acknowledges costs the wait and nothing more; the flags still reset.
    m_bed.acknowledgeByPass = false;
    bool done = false;
    // Run without waiting for it, since the search now hangs on the clock until the loop below
    // moves it.
    spawnGuarded(
        [](std::shared_ptr<SpeedTesterNotifier> tester, bool& finished) -> QCoro::Task<void> {
            auto searching = tester->getFastestVPN(std::nullopt, true);
            co_await std::move(searching);
            finished = true;
        }(notifier(), done));
    // Moves time second by second, at most 20 s. Events are processed before each step so that a
    // wait begun in the meantime is registered before the clock goes on; a single large jump could
    // miss a later wait.
    for (int i = 0; i < 20 && !done; ++i) {
        processEvents();
        m_bed.clock().advance(1s);
    }
    EXPECT_TRUE(runUntil([&] { return done; }));
    expectIdle(notifier()->state());
}

TEST_F(SpeedTesterNotifierTest, TheAutomaticSearchIsDueAfter23100SecondsAndAManualOneAlways) {
    storeServers(2);
    m_bed.preferences().setShowcaseTutorialShown(1);
    const std::int64_t nowMs = m_bed.clock().nowMilliseconds();
    // Puts the last search the given number of seconds before the clock's present time. It also
    // clears the attempts, so each step below counts its own.
    const auto searchedAgo = [&](std::int64_t seconds) {
        m_bed.preferences().setLastDownloadSpeedTesterDate(nowMs - seconds * 1000);
        m_bed.tcpAttempts.clear();
    };

    // 23000 s is below the limit of 23100 s, so the call returns without testing and without a
    // result. The 23101 s further down are just past it.
    searchedAgo(23000);
    runTask(notifier()->findBestServers());
    EXPECT_TRUE(m_bed.tcpAttempts.empty());
    EXPECT_FALSE(notifier()->state().bestVPNServers);

    searchedAgo(23101);
    runTask(notifier()->findBestServers());
    EXPECT_EQ(m_bed.tcpAttempts.size(), 2u);
    // The search stores its own time as the new last date. The clock has not moved, so it equals
    // the start of the test exactly.
    EXPECT_EQ(m_bed.preferences().getLastDownloadSpeedTesterDate(), nowMs);

    searchedAgo(10);
    // Ten seconds after the last search a manual one still tests both servers.
    runTask(notifier()->findBestServers(true, std::nullopt));
    EXPECT_EQ(m_bed.tcpAttempts.size(), 2u);

    // Not wanted automatically: only by hand.
    searchedAgo(30000);
    // 30000 s is well past the limit, so it is this setting, and not the time, that holds the
    // search back.
    SettingsPreferences::set<SettingsPreferences::Field::fastestServersAutomatically>(
        m_bed.preferences(), false);
    runTask(notifier()->findBestServers());
    EXPECT_TRUE(m_bed.tcpAttempts.empty());
}

TEST_F(SpeedTesterNotifierTest, AFailedSearchResetsItsFlagsAndReleasesTheLock) {
    storeServers(3);
    m_bed.tcpThrows = true;
    // Set by hand so that the checks can tell whether a run touched it: a failed run must leave it
    // true, a published result must turn it false.
    m_bed.fastServersDialogShown->isShown = true;
    EXPECT_ANY_THROW(runTask(notifier()->findBestServers(true, false)));
    expectIdle(notifier()->state());
    EXPECT_EQ(notifier()->state().fastVPNClicked, std::optional(false));
    // No result was published, so the dialog of the last one stays as it was.
    EXPECT_TRUE(m_bed.fastServersDialogShown->isShown);

    // The throw shows that sorting got as far as the TCP connect, so the failed search before it
    // had released the lock.
    EXPECT_ANY_THROW(runTask(notifier()->sortYourServersBySpeed("me", std::nullopt)));
    expectIdle(notifier()->state());

    // A new result lets the fast-servers dialog open again, already when it arrives.
    std::optional<bool> shownWhenPublished;
    // The flag is read inside the listener, when a state with a result is delivered. It stays
    // empty if no result comes, and the comparison at the end then fails too.
    const auto listening = notifier()->listen([&](const SpeedTesterState& state) {
        if (state.bestVPNServers) {
            shownWhenPublished = m_bed.fastServersDialogShown->isShown;
        }
    });
    m_bed.tcpThrows = false;
    runTask(notifier()->findBestServers(true, false));
    ASSERT_TRUE(notifier()->state().bestVPNServers);
    EXPECT_EQ(notifier()->state().bestVPNServers->size(), 3u);
    EXPECT_EQ(shownWhenPublished, std::optional(false));
}

TEST_F(SpeedTesterNotifierTest, SortingYourServersDeletesOnlyWhatTheCoreFoundDead) {
    const Model::Subscription subscription{.url = "https://list.example/",
                                           .id = std::string("sub")};
    m_bed.database().subscriptionDao().upsert(subscription);
    const auto store = [&](const std::string& id, const std::string& address) {
        m_bed.storeServer(id, address, "sub");
    };
    store("live", "10.0.0.1");
    store("dead", "10.0.0.2");
    store("refused", "10.0.0.3");
    store("unsupported", "10.0.0.4");
    // Together with the specification emptied below this gives four outcomes: one server passes,
    // one is measured and fails, one is refused by the host, and one cannot be built. The measured
    // failure alone is a reason to delete.
    m_bed.failing = {"10.0.0.2"};
    m_bed.refused = {"10.0.0.3"};
    // A specification the builder cannot read never reaches the core either.
    m_bed.database().execute("UPDATE vpns SET config = '{}' WHERE id = 'unsupported'", {},
                             {"vpns"});
    const auto ids = [&] {
        std::vector<std::string> found;
        for (const auto& row : m_bed.database().vpnDao().watchYourVpnsWithStatus("me").fetch()) {
            found.push_back(*row.vpn.id);
        }
        std::sort(found.begin(), found.end());
        return found;
    };

    // Nothing passed (offline): nothing goes.
    m_bed.unreachable = {"10.0.0.1"};
    // With the live server unreachable nothing passes. "dead" fails as before, but without one
    // success the run cannot tell a dead server from a missing network, so all four stay.
    runTask(notifier()->sortYourServersBySpeed("me", subscription));
    EXPECT_EQ(ids(), (std::vector<std::string>{"dead", "live", "refused", "unsupported"}));
    expectIdle(notifier()->state());

    m_bed.unreachable.clear();
    // Now "live" passes and proves that the network works, so the failure of "dead" counts and its
    // row is deleted.
    runTask(notifier()->sortYourServersBySpeed("me", subscription));
    EXPECT_EQ(ids(), (std::vector<std::string>{"live", "refused", "unsupported"}));
    EXPECT_EQ(m_bed.statusOf("live")->yourSpeed, 40.0);
    EXPECT_EQ(notifier()->state().yourVPNClicked, std::optional(false));
}

// A row's Test puts its delay where delays are kept, so the lists and the fast-servers dialog show
// it in ms, also for a server whose earlier test had left its delay as a speed figure; the figure
// a listed server brought from the free list stays a speed, with the delay measured here beside.
TEST_F(SpeedTesterNotifierTest, ARowsTestShowsItsDelayAsADelayInTheListsAndTheDialog) {
    const Vpn mine = m_bed.storeServer("mine", "10.0.0.1");
    Vpn listed = m_bed.storeServer("listed", "10.0.0.2");
    // With another owner and marked public, this server leaves the user's own list. The query for
    // "me" below must then return one row.
    listed = listed.copyWith({.owner = std::string("someone"), .isPublic = true});
    m_bed.database().vpnDao().upsert(listed);
    auto& statuses = m_bed.database().vpnStatusDao();
    // The own server starts with 5 in both figures, as an earlier test left it. The listed one has
    // a speed of 250.5 and no delay yet. Both have to be right after the tests.
    statuses.upsert(VpnStatus{.speed = 5, .status = true, .yourSpeed = 5.0, .id = mine.id});
    statuses.upsert(VpnStatus{.speed = 250.5, .status = true, .id = listed.id});

    const auto ownRow = m_bed.database().vpnDao().watchYourVpnsWithStatus("me").fetch();
    ASSERT_EQ(ownRow.size(), 1u);
    runTask(notifier()->testVPNServerDownloadSpeed(ownRow.front(), fallbackSite(), 3, 1, true));

    const auto texts = lookupAppLocalizations("en");
    const DisplayFormat& format = DisplayFormat::of("en");
    struct Shown {
        QString figure;
        QString secondFigure;
        // Compares both texts, so an unexpected second figure fails as surely as a wrong first
        // one.
        bool operator==(const Shown&) const = default;
    };
    const auto shownIn = [&](const std::vector<VpnWithStatus>& rows, const std::string& id,
                             bool ownDelay) {
        for (const auto& row : rows) {
            if (row.vpn.id == id) {
                const auto shown = ServerItemTexts::of(row, ownDelay, false, format, *texts);
                return Shown{shown.figure, shown.secondFigure};
            }
        }
        // A row that is missing gives a text no real row shows, so the comparison fails and says
        // why.
        return Shown{QStringLiteral("absent"), {}};
    };
    // The second text is empty: an own server must show its delay and no leftover speed of 5 next
    // to it.
    const Shown delay{QStringLiteral("40 ms"), {}};
    auto& servers = m_bed.database().vpnDao();
    // "Top VPN Servers", "Your VPN Servers".
    const auto top = servers.watchActiveVpnsWithYourDownloadSpeed(10).fetch();
    EXPECT_EQ(shownIn(top, "mine", false), delay);
    EXPECT_EQ(shownIn(servers.watchYourVpnsWithStatus("me").fetch(), "mine", true), delay);

    // The fast-servers dialog draws the search's result as the lists draw their rows.
    runTask(notifier()->findBestServers(true, false));
    ASSERT_TRUE(notifier()->state().bestVPNServers);
    const auto& found = *notifier()->state().bestVPNServers;
    // The search measured both servers anew. "mine" shows its delay alone; "listed" keeps its
    // speed in front, with two decimals, and gets the measured 40 ms as second figure.
    EXPECT_EQ(shownIn(found, "mine", false), delay);
    EXPECT_EQ(shownIn(found, "listed", false),
              (Shown{QStringLiteral("250.50 Mps"), QStringLiteral("40 ms")}));
}

// A Ping, Proxy Delay or Download Speed test that is stopped keeps the delays of the servers it
// did not reach; the server it measured has its new figure.
TEST_F(SpeedTesterNotifierTest, AStoppedTestKeepsTheFiguresItDidNotReplace) {
    for (const SpeedTestMode mode :
         {SpeedTestMode::tcp, SpeedTestMode::ping, SpeedTestMode::http}) {
        SCOPED_TRACE(enumName(mode));
        SpeedTesterTestBed bed;
        // Three different figures, none of them the 40 the bed measures, so a replaced value
        // cannot pass for a kept one.
        const std::vector<std::pair<std::string, double>> earlier = {
            {"s1", 11.0}, {"s2", 22.0}, {"s3", 33.0}};
        for (std::size_t i = 0; i < earlier.size(); ++i) {
            const Vpn vpn = bed.storeServer(earlier[i].first, "10.0.0." + std::to_string(i + 1));
            bed.database().vpnStatusDao().upsert(
                VpnStatus{.status = true, .yourSpeed = earlier[i].second, .id = vpn.id});
        }
        // The user stops the run while its first server is being measured.
        SpeedTesterNotifier* running = nullptr;
        bool stopped = false;
        // Stops the run at the first hook that fires and does nothing afterwards. The flag is set
        // before the stop, so a hook triggered by the stop itself does not stop again.
        const auto stopOnce = [&] {
            if (!stopped && running) {
                stopped = true;
                running->stopSpeedTester();
            }
        };
        auto dependencies = bed.dependencies();
        // The original function is copied into the lambda before the assignment replaces it. Held
        // by reference, the hook would end up calling itself.
        dependencies.connectTcp = [&, connect = dependencies.connectTcp](
                                      std::string host, std::uint16_t port,
                                      std::chrono::milliseconds bound) {
            stopOnce();
            return connect(std::move(host), port, bound);
        };
        dependencies.listenToResponseCommand =
            [&, listen = dependencies.listenToResponseCommand](
                std::function<void(const ResponseCommand&)> listener) {
                // The second hook catches runs whose first step is an answer from the core rather
                // than a TCP connect. The stop comes before the answer is passed on, so the run is
                // stopped while that measurement is still open.
                return listen([&stopOnce, listener](const ResponseCommand& command) {
                    stopOnce();
                    listener(command);
                });
            };
        const auto tester = std::make_shared<SpeedTesterNotifier>(std::move(dependencies));
        running = tester.get();
        runTask(tester->runSpeedTester(mode));
        // Without this check a run that was never stopped could be mistaken for the case under
        // test.
        ASSERT_TRUE(stopped);

        std::size_t kept = 0;
        for (const auto& [id, delay] : earlier) {
            const auto status = bed.statusOf(id);
            ASSERT_TRUE(status) << id;
            kept += status->yourSpeed == delay ? 1 : 0;
        }
        // Two of the three figures must survive. Which server was measured first is left open, but
        // exactly one has to have lost its old value.
        EXPECT_EQ(kept, earlier.size() - 1);
        // Lets the time pass for which the end of the run is shown, before this pass's bed and its
        // clock are destroyed.
        bed.clock().advance(3s);
        processEvents();
    }
}

TEST(VpnListOrderTest, ChunksAreShuffledAndWalkedOneFromEachChunkAtATime) {
    std::vector<int> list(35);
    std::iota(list.begin(), list.end(), 0);
    // 35 / 10 gives a chunk size of 3, so there are 11 full chunks and a last one with the two
    // remaining numbers, 12 in all. For lists shorter than ten the same division gives 0, which is
    // tried at the end.
    const auto chunks = VpnListOrder::chunkVpnList(list, list.size() / 10);
    ASSERT_EQ(chunks.size(), 12u);
    EXPECT_EQ(chunks.back(), (std::vector<int>{33, 34}));

    // A draw of the first index rotates each chunk: [a, b, c] becomes [b, c, a].
    const auto ordered =
        VpnListOrder::chunkAndShuffleVpnList(list, 3, [](std::size_t) { return std::size_t{0}; });
    // The first pass takes the new head of each of the 12 chunks, 1, 4 and so on up to 34 from the
    // rotated [34, 33]; the thirteenth number, 2, opens the second pass. The third pass has 11
    // chunks left to draw from and ends with 30.
    ASSERT_EQ(ordered.size(), 35u);
    EXPECT_EQ(std::vector<int>(ordered.begin(), ordered.begin() + 13),
              (std::vector<int>{1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34, 2}));
    EXPECT_EQ(ordered.back(), 30);
    // Sorting the result must give back the input, which shows that no number was lost or doubled
    // on the way.
    std::vector<int> sorted = ordered;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, list);

    // Fewer than ten: one chunk; none: nothing.
    EXPECT_EQ(VpnListOrder::chunkVpnList(std::vector<int>{1, 2, 3}, 0).size(), 1u);
    EXPECT_TRUE(VpnListOrder::chunkVpnList(std::vector<int>{}, 0).empty());
}

}  // namespace
