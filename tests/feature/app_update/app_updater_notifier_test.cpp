#include "feature/app_update/app_updater_notifier.h"

#include <gtest/gtest.h>

#include "base/async/guarded_zone.h"
#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "support/log_capture.h"
#include "update_check_bed.h"

namespace {

using Reply = FakeHttpServer::Reply;

// Only a build number above the running one counts, and then the callback hears whether the
// update is required and the state holds this system's entry.
TEST(AppUpdaterNotifierTest, OnlyANewerBuildIsAnnounced) {
    struct Case {
        int build;
        bool required;
        std::vector<bool> calls;
    };
    for (const auto& [build, required, calls] :
         {Case{100, false, {}}, Case{99, true, {}}, Case{101, false, {false}},
          Case{101, true, {true}}}) {
        UpdateCheckBed bed;
        bed.serve(bed.first, updateFile(build, required));
        EXPECT_EQ(bed.check(), calls) << build;
        if (calls.empty()) {
            EXPECT_EQ(bed.updater->state(), AppUpdaterState{}) << build;
            continue;
        }
        const AppUpdaterState expected{.newUpdate = true,
                                       .forceUpdate = required,
                                       .storeLink = "https://store.example/l",
                                       .directLink = "https://dl.example/l",
                                       .version = "2.0.0",
                                       .description = "Faster start",
                                       .lastSeenDialog = std::nullopt};
        EXPECT_EQ(bed.updater->state(), expected);
        EXPECT_EQ(bed.second.requestCount(), 0u);
    }
}

TEST(AppUpdaterNotifierTest, NotesAreInTheInterfaceLanguageElseEnglish) {
    for (const auto& [language, notes] : std::vector<std::pair<std::string, std::string>>{
             {"de", "Schnellerer Start"}, {"ur", "Faster start"}, {"en", "Faster start"}}) {
        UpdateCheckBed bed;
        bed.language = language;
        bed.serve(bed.first, updateFile(101, false));
        bed.check();
        EXPECT_EQ(bed.updater->state().description, notes) << language;
    }
}

// A refused first address is a network failure: logged once as a warning, naming it (no crash
// report is for it), and the second is used.
TEST(AppUpdaterNotifierTest, ARefusedFirstAddressFallsBackToTheSecond) {
    UpdateCheckBed bed;
    const std::string firstAddress =
        bed.first.url(QStringLiteral("/app-update.json")).toStdString();
    bed.first.close();
    bed.serve(bed.second, updateFile(101, false));
    LogCapture logs;
    EXPECT_EQ(bed.check(), std::vector<bool>{false});
    EXPECT_EQ(bed.updater->state().version, "2.0.0");
    EXPECT_EQ(logs.matching(LogLevel::Warning, firstAddress).size(), 1u) << logs.dump();
}

// An error status also counts as a failed address; when both fail nothing changes.
TEST(AppUpdaterNotifierTest, BothAddressesFailingChangesNothing) {
    UpdateCheckBed bed;
    bed.first.setReply(QStringLiteral("/app-update.json"), Reply::text(500, "down"));
    bed.second.close();
    EXPECT_TRUE(bed.check().empty());
    EXPECT_EQ(bed.updater->state(), AppUpdaterState{});
}

// A file that is not an update file, a file without this system's entry and a running build
// number that is no integer end the check with an error, which a check started without waiting
// hands to the guarded zone; the state stays as it was.
TEST(AppUpdaterNotifierTest, ABadFileOrBuildNumberEndsTheCheckWithAnError) {
    struct Case {
        QByteArray body;
        std::string buildNumber;
    };
    for (const auto& [body, buildNumber] :
         {Case{R"({"version":"2.0.0"})", "100"}, Case{updateFile(101, false, "windows"), "100"},
          Case{updateFile(101, false), "1.0"}}) {
        UpdateCheckBed bed;
        bed.buildNumber = buildNumber;
        bed.makeRun();
        bed.serve(bed.first, body);
        bed.serve(bed.second, updateFile(101, false));
        std::vector<std::exception_ptr> errors;
        const auto previous = GuardedZone::installHandler(
            [&](std::exception_ptr error, const std::string&) { errors.push_back(error); });
        bool called = false;
        spawnGuarded(bed.updater->isUpdateVersionAvailable([&](bool) { called = true; }));
        runUntil([&] { return !errors.empty(); });
        GuardedZone::installHandler(previous);
        ASSERT_EQ(errors.size(), 1u) << body.toStdString();
        EXPECT_THROW(std::rethrow_exception(errors[0]), FormatError);
        EXPECT_FALSE(called);
        EXPECT_EQ(bed.updater->state(), AppUpdaterState{});
        // A broken file is no failure of the address: the second is not asked.
        EXPECT_EQ(bed.second.requestCount(), 0u);
    }
}

// Closing the dialog keeps it away for an hour, also in a later run, which reads the stored date.
TEST(AppUpdaterNotifierTest, ClosingTheDialogKeepsItAwayForAnHour) {
    UpdateCheckBed bed;
    bed.serve(bed.first, updateFile(101, false));
    bed.check();
    EXPECT_TRUE(bed.updater->isShownDialog());
    bed.updater->isSeen();
    const std::int64_t closed = bed.clock.nowMilliseconds();
    EXPECT_EQ(bed.preferences->getLastAppUpdateDialogDate(), closed);
    EXPECT_FALSE(bed.updater->isShownDialog());

    bed.clock.advance(std::chrono::seconds(1800));
    bed.makeRun();
    bed.check();
    EXPECT_EQ(bed.updater->state().lastSeenDialog, closed);
    EXPECT_FALSE(bed.updater->isShownDialog());
    bed.clock.advance(std::chrono::seconds(1801));
    EXPECT_TRUE(bed.updater->isShownDialog());
}

}  // namespace
