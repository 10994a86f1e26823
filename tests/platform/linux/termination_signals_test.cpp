/*
 * Raises each handled signal in the test process itself and checks that TerminationSignals
 * delivers it through the event loop. The test's own handler goes in before the watcher is built,
 * so the flag it sets tells which of the two was in place at each raise. A second watcher beside a
 * live one has to throw.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "base/errors/errors.h"
#include "platform/linux/termination_signals.h"
#include "support/event_loop.h"

namespace {

// Written inside a signal handler, where the language allows a volatile sig_atomic_t.
volatile std::sig_atomic_t earlierHandlerRan = 0;

extern "C" void earlierHandler(int) {
    earlierHandlerRan = 1;
}

// Each signal arrives on the event loop instead of ending the process; once the watcher goes, the
// handler that was there before is back.
TEST(TerminationSignals, EachSignalReachesTheEventLoopAndTheEarlierHandlerComesBack) {
    for (const int number : TerminationSignals::handled) {
        struct sigaction earlier {};
        earlier.sa_handler = earlierHandler;
        sigemptyset(&earlier.sa_mask);
        struct sigaction before {};
        ASSERT_EQ(::sigaction(number, &earlier, &before), 0);
        {
            TerminationSignals signals;
            std::vector<int> received;
            QObject::connect(&signals, &TerminationSignals::received,
                             [&received](int n) { received.push_back(n); });
            ASSERT_EQ(::raise(number), 0);
            EXPECT_TRUE(runUntil([&] { return !received.empty(); })) << number;
            EXPECT_EQ(received, std::vector<int>{number});
            EXPECT_EQ(earlierHandlerRan, 0) << number;
        }
        // Were the earlier handler not back, the signal's default action could end the test
        // process here.
        ASSERT_EQ(::raise(number), 0);
        EXPECT_EQ(earlierHandlerRan, 1) << number;
        earlierHandlerRan = 0;
        ::sigaction(number, &before, nullptr);
    }
}

TEST(TerminationSignals, OnlyOneAtATime) {
    TerminationSignals first;
    EXPECT_THROW(TerminationSignals second, StateError);
}

}  // namespace
