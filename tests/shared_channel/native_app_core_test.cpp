/*
 * Checks how initialize() settles on the core's port. A running core is taken over only if it
 * accepts this run's token; otherwise findFreePort is asked and initializeCore goes out over the
 * channel with the port found. FakeVpnChannel records these calls, while CoreSocketServer and
 * QTcpServer objects hold real loopback ports. The later tests cover failing starts: a
 * PortBindError leads to another try within a limit, and another channel error ends the start.
 */
#include <gtest/gtest.h>
#include <QTcpServer>

#include "platform/core_host/core_socket_server.h"
#include "platform/core_host/loopback_ports.h"
#include "platform/fake/fake_vpn_channel.h"
#include "shared_channel/channel_error.h"
#include "shared_channel/native_app_core.h"
#include "support/event_loop.h"

namespace {

constexpr int foundPort = 8123;

class NativeAppCoreTest : public ::testing::Test {
protected:
    // The default free port is a fixed number that nothing has to bind, because the fake channel
    // starts no core. The lambda copies freePort, since it is called after this function has
    // returned.
    NativeAppCore makeCore(std::optional<std::string> runningCorePort,
                           std::optional<int> freePort = foundPort) {
        return NativeAppCore(NativeAppCore::Dependencies{
            .channel = m_channel,
            .access = m_access,
            .directory = "/data/support",
            .findFreePort = [freePort] { return freePort; },
            .runningCorePort = std::move(runningCorePort),
            .handshakeTimeout = 1s,
        });
    }

    // A core's web socket on a free port, accepting the given token.
    int serveCore(const std::string& token) {
        m_server = std::make_unique<CoreSocketServer>(token);
        // value() throws if no port could be taken, which ends the test here instead of letting it
        // go on with a wrong number.
        const int port = m_ports.take().value();
        QString error;
        EXPECT_TRUE(m_server->listen(port, &error)) << error.toStdString();
        return port;
    }

    FakeVpnChannel m_channel;
    CoreAccess m_access = CoreAccess::generate();
    LoopbackPorts m_ports;
    std::unique_ptr<CoreSocketServer> m_server;
};

TEST_F(NativeAppCoreTest, StartsACoreOnTheFreePort) {
    auto core = makeCore(std::nullopt);
    runTask(core.initialize("production"));

    const auto calls = m_channel.callsOf("initializeCore");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, (VpnChannel::Arguments{{"port", "8123"},
                                                         {"directory", "/data/support"},
                                                         {"environment", "production"}}));
    EXPECT_EQ(core.port(), foundPort);
}

TEST_F(NativeAppCoreTest, TakesTheNextPortWhenTheFirstIsHeld) {
    QTcpServer holder;
    holder.listen(QHostAddress::LocalHost, 8001);  // or somebody else holds it already
    {
        // The probe releases 8002 at the end of this block. It has to be gone before initialize(),
        // or the search would find 8002 held as well and move past it.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 8002)) {
            GTEST_SKIP() << "port 8002 is taken on this machine";
        }
    }
    // The real search is used here, so the expected 8002 follows from the sockets: 8001 is held
    // and 8002 was just seen free.
    auto core = NativeAppCore(NativeAppCore::Dependencies{
        .channel = m_channel,
        .access = m_access,
        .directory = "/data/support",
        .findFreePort = NativeAppCore::firstFreeCorePort,
    });
    runTask(core.initialize("production"));
    ASSERT_EQ(m_channel.callsOf("initializeCore").size(), 1u);
    EXPECT_EQ(m_channel.callsOf("initializeCore")[0].arguments.at("port"), "8002");
    EXPECT_EQ(core.port(), 8002);
}

TEST_F(NativeAppCoreTest, ReusesARunningCoreThatKnowsTheToken) {
    const int port = serveCore(m_access.token);
    auto core = makeCore(std::to_string(port));
    runTask(core.initialize("production"));

    // No call at all means that the handshake alone was enough and no second core was asked for.
    EXPECT_TRUE(m_channel.calls().empty());
    EXPECT_EQ(core.port(), port);
}

TEST_F(NativeAppCoreTest, StartsACoreOfItsOwnWhenTheNamedPortIsNoCoreOfThisRun) {
    // This server is alive but knows a different token, so an open port by itself must not count
    // as a core of this run.
    const int strangerPort = serveCore("another run's token");
    const int deadPort = m_ports.take().value();
    // These are texts that are not whole numbers ("80x" must not pass as 80), numbers outside the
    // port range of 1 to 65535, a port on which this test starts no server, and the server with
    // the other token.
    const std::string values[] = {
        "abc", "80x", "", "0", "70000", std::to_string(deadPort), std::to_string(strangerPort)};
    for (const auto& value : values) {
        // Each value gets its own channel, so the count of one call below belongs to that value
        // alone.
        FakeVpnChannel channel;
        auto core = NativeAppCore(NativeAppCore::Dependencies{
            .channel = channel,
            .access = m_access,
            .directory = "/data/support",
            .findFreePort = [] { return std::optional(foundPort); },
            .runningCorePort = value,
            .handshakeTimeout = 1s,
        });
        runTask(core.initialize("production"));
        EXPECT_EQ(channel.callsOf("initializeCore").size(), 1u) << value;
        EXPECT_EQ(core.port(), foundPort) << value;
    }
}

TEST_F(NativeAppCoreTest, FailsClearlyWhenNoPortIsFree) {
    auto core = makeCore(std::nullopt, std::nullopt);
    // The error is caught by hand because its message is compared too, which EXPECT_THROW cannot
    // do.
    try {
        runTask(core.initialize("production"));
        FAIL() << "no error";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "No loopback port from 8001 to 9000 is free for the core");
    }
    EXPECT_TRUE(m_channel.calls().empty());
    EXPECT_EQ(core.port(), std::nullopt);
}

// Two programs starting at once can both find a port free; the one that loses the bind takes the
// next free port instead of failing the start.
TEST_F(NativeAppCoreTest, APortTakenBeforeTheCoreBindsItIsLookedForAgain) {
    QTcpServer other;
    const int taken = m_ports.take().value();
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, static_cast<quint16>(taken)));
    QTcpServer bound;
    // The handler plays the core by really binding the port it is given. The socket outlives the
    // call, so bound.serverPort() later tells which port was won.
    m_channel.setHandler("initializeCore", [&](const VpnChannel::Arguments& arguments) {
        const int port = std::stoi(arguments.at("port"));
        if (!bound.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
            throw PortBindError("The core cannot listen on port " + arguments.at("port"));
        }
        return QVariant();
    });
    int searches = 0;
    NativeAppCore core(NativeAppCore::Dependencies{
        .channel = m_channel,
        .access = m_access,
        .directory = "/data/support",
        // The first answer is stale: the port was free when looked at.
        .findFreePort = [&]() -> std::optional<int> {
            // The first search gives the port that "other" holds, so the handler's bind fails with
            // PortBindError. The second runs the real search, which gives two recorded calls with
            // different ports.
            return ++searches == 1 ? taken : NativeAppCore::firstFreeCorePort();
        },
        .runningCorePort = std::nullopt,
    });
    runTask(core.initialize("production"));
    const auto calls = m_channel.callsOf("initializeCore");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].arguments.at("port"), std::to_string(taken));
    EXPECT_NE(calls[1].arguments.at("port"), std::to_string(taken));
    EXPECT_EQ(core.port(), bound.serverPort());
}

// Another start's search for a free port binds each port it looks at, for a moment: the core's
// bind may fail on a port that looks free again at once. The same port is tried again, and the
// start goes on there; a port that stays unbindable ends the start after a few tries.
TEST_F(NativeAppCoreTest, APortHeldOnlyForAMomentIsTriedAgain) {
    // The limit is five binds in all. With 1 failure the second bind succeeds, and with 4 the
    // fifth does, giving 2 and 5 calls. With 5 or 9 the fifth bind fails as well, so the error
    // reaches the caller after 5 calls.
    for (const int failures : {1, 4, 5, 9}) {
        FakeVpnChannel channel;
        int binds = 0;
        channel.setHandler("initializeCore", [&](const VpnChannel::Arguments& arguments) {
            // The count starts from zero for each core, so the first "failures" binds fail and the
            // next one would succeed.
            if (++binds <= failures) {
                throw PortBindError("The core cannot listen on port " + arguments.at("port") +
                                    ": Another socket is already listening on the same port");
            }
            return QVariant();
        });
        NativeAppCore core(NativeAppCore::Dependencies{
            .channel = channel,
            .access = m_access,
            .directory = "/data/support",
            .findFreePort = [] { return std::optional(foundPort); },
            .runningCorePort = std::nullopt,
        });
        const bool starts = failures < 5;
        if (starts) {
            runTask(core.initialize("production"));
            EXPECT_EQ(core.port(), foundPort) << failures;
        } else {
            EXPECT_THROW(runTask(core.initialize("production")), PortBindError) << failures;
            EXPECT_EQ(core.port(), std::nullopt) << failures;
        }
        EXPECT_EQ(channel.callsOf("initializeCore").size(), starts ? failures + 1u : 5u)
            << failures;
    }
}

// Any other failure of the core's start is the core's own: it reaches the caller at once.
TEST_F(NativeAppCoreTest, AFailedCoreStartReachesTheCaller) {
    m_channel.setFailure("initializeCore", "The core's directory cannot be created");
    auto core = makeCore(std::nullopt);
    EXPECT_THROW(runTask(core.initialize("production")), ChannelError);
    // A single call shows that this error is not retried as a failed bind is.
    EXPECT_EQ(m_channel.callsOf("initializeCore").size(), 1u);
}

}  // namespace
