/*
 * Runs the GUI tests in a private home, prepared before QApplication is constructed because that
 * constructor picks the platform plugin.
 */
#include <gtest/gtest.h>
#include <QApplication>

#include "base/async/guarded_application.h"
#include "support/pending_work.h"
#include "support/test_environment.h"

int main(int argc, char** argv) {
    prepareTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    GuardedApplication<QApplication> app(argc, argv);
    finishPendingWorkAfterEachTest();
    return RUN_ALL_TESTS();
}
