/*
 * Checks when the notice about a kept database file appears, on a clock that moves only when the
 * test advances it. The notice is started with a key that has no messenger yet; it either finds
 * one attached later and shows its text once, or stops waiting.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/repository/database_file_kept_notice.h"
#include "support/recording_messenger.h"
#include "support/test_clock.h"

namespace {

using namespace std::chrono_literals;

const QString keptName = QStringLiteral("skarnelio.unreadable-20231114-221320.sqlite");

}  // namespace

TEST(DatabaseFileKeptNotice, WaitsForTheWindowsSnackBarHostAndTellsOnce) {
    TestClock clock;
    auto key = std::make_shared<GlobalKey<Messenger>>();
    RecordingMessenger messenger;
    auto notice = tellDatabaseFileKept(key, clock, keptName);
    clock.advance(5s);
    EXPECT_TRUE(messenger.shown.empty());

    key->attach(messenger);
    clock.advance(1s);
    ASSERT_EQ(messenger.shown.size(), 1u);
    EXPECT_EQ(messenger.shown.front(),
              QStringLiteral("The database file cannot be read. It was kept as ") + keptName +
                  QStringLiteral(" and a new one was started."));
    // Another minute brings no second message, and no sleeper is left waiting on the clock.
    clock.advance(1min);
    EXPECT_EQ(messenger.shown.size(), 1u);
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST(DatabaseFileKeptNotice, GivesUpWhenNoWindowComes) {
    TestClock clock;
    auto notice = tellDatabaseFileKept(std::make_shared<GlobalKey<Messenger>>(), clock, keptName);
    // No messenger is ever attached here, so the wait has to end by itself within these two
    // minutes.
    clock.advance(2min);
    EXPECT_EQ(clock.sleeperCount(), 0u);
}
