/*
 * Checks the in-memory log behind the overlay and the text form of a log record. The repository
 * keeps a limited number of entries, drops the oldest first, and joins them into UTF-8 bytes; it
 * takes entries from several threads at once. formatLogLine is tested apart from it, with records
 * built from local calendar times.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/model/date_time.h"
#include "feature/developer/debug_overlay_repository.h"
#include "feature/developer/log_line.h"

namespace {

TEST(DebugOverlayRepositoryTest, KeepsOnlyTheMostRecentLines) {
    // With room for three, adding five entries pushes out "one" and "two". Index 0 is then the
    // oldest kept entry, and 3 is the first index out of range.
    DebugOverlayRepository log(3);
    for (const char* line : {"one", "two", "three", "four", "five"}) {
        log.add(line);
    }
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"three", "four", "five"}));
    EXPECT_EQ(log.getLogByIndex(0), "three");
    EXPECT_THROW(log.getLogByIndex(3), RangeError);
    EXPECT_EQ(log.allLogs(), QByteArray("three\nfour\nfive"));
}

TEST(DebugOverlayRepositoryTest, AllLogsIsUtf8TextJoinedByLineFeeds) {
    DebugOverlayRepository log;
    EXPECT_EQ(log.allLogs(), QByteArray());
    log.add("[] INFO: plain");
    log.add("[Import] FINE: سرور آلمان ✓");
    // An entry may contain a line feed itself. It is written out unchanged, so the joined text can
    // have more lines than the log has entries.
    log.add("stack\nover two lines");
    const QByteArray bytes = log.allLogs();
    EXPECT_EQ(QString::fromUtf8(bytes),
              QStringLiteral("[] INFO: plain\n[Import] FINE: سرور آلمان ✓\nstack\nover two lines"));
}

TEST(DebugOverlayRepositoryTest, TakesLinesFromSeveralThreads) {
    // Room for far more than the 4 x 1000 entries, so a smaller size at the end means a lost entry
    // and not a dropped one.
    DebugOverlayRepository log(100000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&log] {
            for (int i = 0; i < 1000; ++i) {
                log.add("line");
            }
        });
    }
    // All writers must have finished before the size is read, and a std::thread destroyed without
    // a join ends the program.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(log.size(), 4000u);
}

// Takes the time as local calendar fields, so the expected lines hold in whatever time zone the
// test runs.
LogRecord recordAt(int year, int month, int day, int hour, int minute, int second,
                   int microsecond) {
    const DateTime time = DateTime::local({year, month, day, hour, minute, second, microsecond});
    LogRecord record;
    record.time = std::chrono::system_clock::time_point(
        std::chrono::microseconds(time.microsecondsSinceEpoch()));
    return record;
}

TEST(LogLineTest, FormsOfTheLine) {
    struct Case {
        const char* what;
        LogRecord record;
        std::string line;
    };
    // The fraction has three digits when the microseconds are whole milliseconds and six
    // otherwise: 123456 gives .123456, 123000 gives .123, and 456 gives .000456.
    auto named = recordAt(2024, 5, 1, 13, 45, 7, 123456);
    named.loggerName = "AddServerNotifier";
    named.level = LogLevel::Fine;
    named.message = "error-submitOne-vpn: FormatError";
    // The error field is not part of the line; the expected text ends with the message.
    named.error = "FormatError: never shown";

    auto root = recordAt(2024, 5, 1, 13, 45, 7, 123000);
    root.level = LogLevel::Severe;
    root.message = "StateError: no core";
    // A trace follows the message after a line feed. The logger name is left empty here, which
    // gives "[]".
    root.stackTrace = "#0 start\n#1 main";

    auto emptyTrace = recordAt(2024, 1, 2, 3, 4, 5, 0);
    emptyTrace.level = LogLevel::Shout;
    emptyTrace.message = "m";
    // An empty trace must not leave a line feed at the end of the line.
    emptyTrace.stackTrace = "";

    auto onlyMicroseconds = recordAt(2024, 12, 31, 23, 59, 59, 456);
    onlyMicroseconds.loggerName = "DebugOverlay";
    onlyMicroseconds.level = LogLevel::Info;
    onlyMicroseconds.message = "Finally, let's move";

    auto secret = recordAt(2024, 5, 1, 13, 45, 7, 0);
    secret.loggerName = "SubscriptionNotifier";
    secret.level = LogLevel::Warning;
    // The user and password before the "@" are replaced, while scheme, host and path stay
    // readable.
    secret.message = "fetch https://me:pw@lists.example.test/sub failed";

    const Case cases[] = {
        {"redacted", secret,
         "[SubscriptionNotifier] WARNING: 2024-05-01 13:45:07.000: fetch "
         "https://<redacted>@lists.example.test/sub failed"},
        {"microseconds 456", onlyMicroseconds,
         "[DebugOverlay] INFO: 2024-12-31 23:59:59.000456: Finally, let's move"},
        {"micro", named,
         "[AddServerNotifier] FINE: 2024-05-01 13:45:07.123456: error-submitOne-vpn: FormatError"},
        {"root", root,
         "[] SEVERE: 2024-05-01 13:45:07.123: StateError: no core\n#0 start\n#1 main"},
        {"no trace", emptyTrace, "[] SHOUT: 2024-01-02 03:04:05.000: m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatLogLine(c.record), c.line) << c.what;
    }
}

}  // namespace
