/*
 * Registers a googletest listener that calls finishSpawnedTasks after each test, with a limit of
 * five seconds.
 */
#include "support/pending_work.h"

#include <chrono>

#include <gtest/gtest.h>

#include "base/async/spawn_guarded.h"

namespace {

class PendingWorkFinisher final : public ::testing::EmptyTestEventListener {
    // Called once the fixture has been destroyed.
    void OnTestEnd(const ::testing::TestInfo&) override {
        finishSpawnedTasks(std::chrono::seconds(5));
    }
};

}  // namespace

// Call it before the tests run; googletest's listener list takes ownership of the new object and
// deletes it.
void finishPendingWorkAfterEachTest() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new PendingWorkFinisher);
}
