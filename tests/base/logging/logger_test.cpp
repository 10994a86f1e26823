#include "base/logging/logger.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/errors/errors.h"
#include "support/log_capture.h"

TEST(Logger, SameNameGivesSameLoggerAndRootIsUnnamed) {
    EXPECT_EQ(&Logger::get("AddServerNotifier"), &Logger::get("AddServerNotifier"));
    EXPECT_NE(&Logger::get("A"), &Logger::get("B"));
    EXPECT_EQ(&Logger::root(), &Logger::get(""));
    EXPECT_EQ(Logger::root().name(), "");
}

TEST(Logger, LevelsAreOrderedAndNamed) {
    const LogLevel order[] = {
        LogLevel::All,  LogLevel::Finest,  LogLevel::Finer,  LogLevel::Fine,  LogLevel::Config,
        LogLevel::Info, LogLevel::Warning, LogLevel::Severe, LogLevel::Shout, LogLevel::Off};
    const char* names[] = {"ALL",  "FINEST",  "FINER",  "FINE",  "CONFIG",
                           "INFO", "WARNING", "SEVERE", "SHOUT", "OFF"};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(toString(order[i]), names[i]);
        EXPECT_EQ(logLevelFromString(names[i]), order[i]);
        if (i > 0) {
            EXPECT_LT(static_cast<int>(order[i - 1]), static_cast<int>(order[i]));
        }
    }
    EXPECT_FALSE(logLevelFromString("fine").has_value());
}

TEST(Logger, RecordsBelowTheRootLevelAreDropped) {
    LogCapture capture;  // ALL while it lives
    Logger::setRootLevel(LogLevel::Info);
    auto& log = Logger::get("Filter");
    log.fine("dropped");
    log.info("kept info");
    log.severe("kept severe");
    Logger::setRootLevel(LogLevel::Off);
    log.shout("dropped too");
    Logger::setRootLevel(LogLevel::All);

    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2u) << capture.dump();
    EXPECT_EQ(records[0].message, "kept info");
    EXPECT_EQ(records[1].level, LogLevel::Severe);
}

TEST(Logger, RecordCarriesNameTimeErrorAndGrowingSequence) {
    LogCapture capture;
    const auto before = std::chrono::system_clock::now();
    Logger::get("SpeedTester").fine("failed", FormatError("Missing key \"port\""));
    Logger::get("SpeedTester").log(LogLevel::Warning, QStringLiteral("ünïcode"));
    const auto after = std::chrono::system_clock::now();

    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].loggerName, "SpeedTester");
    EXPECT_EQ(records[0].level, LogLevel::Fine);
    EXPECT_EQ(records[0].error, "FormatError: Missing key \"port\"");
    EXPECT_FALSE(records[0].stackTrace.has_value());
    EXPECT_GE(records[0].time, before);
    EXPECT_LE(records[1].time, after);
    EXPECT_LT(records[0].sequenceNumber, records[1].sequenceNumber);
    EXPECT_EQ(records[1].message, "ünïcode");
}

TEST(Logger, CancelledListenerHearsNothingMore) {
    LogCapture capture;
    int heard = 0;
    auto subscription = Logger::listenToRecords([&](const LogRecord&) { ++heard; });
    Logger::root().info("one");
    subscription.cancel();
    Logger::root().info("two");
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(capture.records().size(), 2u);
}

TEST(Logger, ListenerMayCancelItselfWhileCalled) {
    LogCapture capture;
    int heard = 0;
    Subscription self;
    self = Logger::listenToRecords([&](const LogRecord&) {
        ++heard;
        self.cancel();
    });
    Logger::root().info("one");
    Logger::root().info("two");
    EXPECT_EQ(heard, 1);
}

TEST(Logger, RecordsFromManyThreadsAllArrive) {
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 250; ++i) {
                Logger::get("Worker" + std::to_string(t)).fine("tick");
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(capture.matching(LogLevel::Fine, "tick").size(), 1000u);
}
