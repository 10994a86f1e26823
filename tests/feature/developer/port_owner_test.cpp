/*
 * Checks the two halves of ending the process on a port: reading the listener's pid from a text
 * table of open sockets, and the killer's refusal of pids that must not be ended. The parser
 * separates "nobody listens", an empty result, from a listening line it cannot read, a
 * FormatError.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <QCoreApplication>

#include "base/errors/errors.h"
#include "platform/fake/recording_process_killer.h"
#include "platform/linux/listening_pid.h"

namespace {

// The column titles of such a table. The pid is the second column, and this line must not be taken
// for a listener.
constexpr const char* header = "COMMAND     PID USER   FD   TYPE DEVICE SIZE/OFF NODE NAME\n";

TEST(ListeningPidTest, ReadsThePidOfTheListeningLine) {
    struct Case {
        const char* what;
        std::string output;
        std::optional<qint64> pid;
    };
    // A line counts when it carries "(LISTEN)" in brackets, and its second field is the pid. The
    // client named LISTENER has the bare word three times but is ESTABLISHED, so 3000 is passed
    // over and the next line gives 41235. In the last case 10 is not listening, 20 is the first
    // that is, and 30 is not used.
    const Case cases[] = {
        {"empty", "", std::nullopt},
        {"header only", header, std::nullopt},
        {"padded LISTEN line",
         std::string(header) +
             "v2ray     41235 user    7u  IPv4 123456      0t0  TCP *:10810 (LISTEN)\n",
         41235},
        {"CRLF and a leading blank",
         std::string(header) + " v2ray   \t 77 user 7u IPv4 1 0t0 TCP 127.0.0.1:10810 (LISTEN)\r\n",
         77},
        {"ESTABLISHED only",
         std::string(header) + "curl      5000 user    5u  IPv4 99      0t0  TCP "
                               "127.0.0.1:40000->127.0.0.1:10810 (ESTABLISHED)\n",
         std::nullopt},
        {"LISTEN in the names of a client",
         std::string(header) +
             "LISTENER  3000 LISTEN  5u  IPv4 99      0t0  TCP "
             "LISTEN.lan:40000->127.0.0.1:10810 (ESTABLISHED)\n" +
             "v2ray     41235 user    7u  IPv4 123456      0t0  TCP *:10810 (LISTEN)\n",
         41235},
        {"a bare word LISTEN", "LISTEN", std::nullopt},
        {"blanks around LISTEN", "   LISTEN   ", std::nullopt},
        {"first LISTEN line wins",
         std::string(header) + "a 10 u 1u IPv4 1 0t0 TCP 127.0.0.1:1->2 (ESTABLISHED)\n" +
             "b  20 u 2u IPv4 2 0t0 TCP *:10810 (LISTEN)\nc 30 u 3u IPv6 3 0t0 TCP *:10810 "
             "(LISTEN)\n",
         20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseListeningPid(c.output), c.pid) << c.what;
    }
}

TEST(ListeningPidTest, GarbageOnTheListeningLineIsAFormatError) {
    // The second field must be a whole number: here it is "(LISTEN)" itself, "abc", or "12x",
    // which must not be read as 12.
    for (const char* output : {"v2ray (LISTEN)", "v2ray abc user 7u IPv4 1 0t0 TCP *:1 (LISTEN)",
                               "v2ray 12x user (LISTEN)", "   *:1   (LISTEN)"}) {
        EXPECT_THROW(parseListeningPid(output), FormatError) << output;
    }
}

TEST(ProcessKillerTest, RefusesInitTheProcessGroupsAndItself) {
    RecordingProcessKiller killer;
    // On POSIX systems a signal to 0 reaches the caller's process group and one to -1 every
    // process it may signal; 1 is init, and the last pid is the test itself.
    for (const qint64 pid :
         {qint64{-1}, qint64{0}, qint64{1}, QCoreApplication::applicationPid()}) {
        EXPECT_THROW(killer.kill(pid), ArgumentError) << pid;
    }
    // The refusal comes before anything is recorded as ended.
    EXPECT_TRUE(killer.ended.empty());
    killer.kill(4242);
    EXPECT_EQ(killer.ended, (std::vector<qint64>{4242}));
}

}  // namespace
