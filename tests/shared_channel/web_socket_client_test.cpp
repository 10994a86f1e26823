/*
 * Runs a WebSocketClient against a real CoreSocketServer on a loopback port and checks what
 * crosses the connection and when. The fixture gives both ends the same port and token and gathers
 * what the server receives in m_fromClient. A case subscribes to the client's streams, calls
 * connectClient, sends or broadcasts, then turns the event loop with runUntil until the result is
 * there.
 */
#include <gtest/gtest.h>

#include "platform/core_host/core_socket_server.h"
#include "platform/core_host/loopback_ports.h"
#include "shared_channel/core_access.h"
#include "shared_channel/encoded_json.h"
#include "shared_channel/web_socket_client.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

namespace {

using State = WebSocketClient::ConnectionState;

class WebSocketClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_port = m_ports.take().value();
        startServer();
        m_client =
            std::make_unique<WebSocketClient>(m_access.clientAddress(m_port), Clock::system());
    }

    // Called again after a restart: port and token come from the members, so the new server
    // answers at the address the client was built with, and m_received is replaced by a
    // subscription to the new server.
    void startServer() {
        m_server = std::make_unique<CoreSocketServer>(m_access.token);
        QString error;
        ASSERT_TRUE(m_server->listen(m_port, &error)) << error.toStdString();
        m_received =
            m_server->listenToMessages([this](const Message& m) { m_fromClient.push_back(m); });
    }

    // Waits for both ends, since each learns of the connection separately: a broadcast made before
    // the server counts the client could miss it.
    bool connectClient() {
        m_client->open();
        return runUntil([&] {
            return m_client->connectionState() == State::connected && m_server->hasClients();
        });
    }

    LoopbackPorts m_ports;
    CoreAccess m_access = CoreAccess::generate();
    int m_port = 0;
    // Members are destroyed in reverse order, so m_received and m_client go before the server, and
    // the subscription goes before the m_fromClient its callback fills.
    std::unique_ptr<CoreSocketServer> m_server;
    std::unique_ptr<WebSocketClient> m_client;
    std::vector<Message> m_fromClient;
    Subscription m_received;
};

TEST_F(WebSocketClientTest, EnvelopesTravelBothWays) {
    std::vector<Message> messages;
    std::vector<Statistic> statistics;
    auto all = m_client->listenToMessages([&](const Message& m) { messages.push_back(m); });
    auto mapped = m_client->listenToStatistic([&](const Statistic& s) { statistics.push_back(s); });
    ASSERT_TRUE(connectClient());

    const Variable settings{VariableName::settings, R"({"mode":"proxy"})", std::nullopt};
    m_client->sendMessage(settings.toJson());
    ASSERT_TRUE(runUntil([&] { return !m_fromClient.empty(); }));
    EXPECT_EQ(m_fromClient[0].type, MessageType::variable);
    EXPECT_EQ(Variable::fromJson(m_fromClient[0].dataToMap()), settings);

    const Statistic statistic{"server-1", std::nullopt, 1, 2, 3, 4, std::nullopt};
    m_server->broadcast(
        Message{MessageType::statistic, EncodedJson::encode(statistic.toJson()), std::nullopt});
    ASSERT_TRUE(runUntil([&] { return !statistics.empty(); }));
    EXPECT_EQ(statistics[0], statistic);
    // One, for the server's broadcast: the settings frame the client sent does not come back on
    // its own stream.
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(WebSocketClientTest, OtherEnvelopesMapToPlaceholdersAndBadPayloadsAreDropped) {
    std::vector<Statistic> statistics;
    std::vector<ResponseCommand> responses;
    auto s = m_client->listenToStatistic([&](const Statistic& st) { statistics.push_back(st); });
    auto r = m_client->listenToResponseCommand(
        [&](const ResponseCommand& rc) { responses.push_back(rc); });
    ASSERT_TRUE(connectClient());
    LogCapture log;

    // Statistics gain an entry for each of the three frames: a placeholder for this one without
    // data and for both responses. Responses gain a placeholder here, nothing for the second
    // frame, whose payload has a type and no more, and the decoded command for the third: three
    // statistics, two responses.
    m_server->broadcast(Message{MessageType::statistic, std::nullopt, std::nullopt});
    m_server->broadcast(Message{MessageType::response,
                                EncodedJson::encode(Json{{"type", "measurement"}}), std::nullopt});
    const ResponseCommand good{"m-1", ResponseCommandType::measurement, "e30="};
    m_server->broadcast(
        Message{MessageType::response, EncodedJson::encode(good.toJson()), std::nullopt});

    // The good response is sent last, so its arrival shows that the two frames before it were
    // dealt with.
    ASSERT_TRUE(runUntil([&] { return responses.size() == 2; }));
    // The statistic without data reaches both streams as a placeholder; the bad response nowhere.
    EXPECT_EQ(statistics,
              (std::vector<Statistic>{Statistic::placeholder(), Statistic::placeholder(),
                                      Statistic::placeholder()}));
    EXPECT_EQ(responses, (std::vector<ResponseCommand>{ResponseCommand::placeholder(), good}));
    EXPECT_EQ(log.matching(LogLevel::Warning, "Dropped a malformed response frame").size(), 1u);
}

TEST_F(WebSocketClientTest, ReconnectsAfterTheServerRestarts) {
    ASSERT_TRUE(connectClient());
    // The port has to be free again, because startServer listens on the same m_port.
    m_server.reset();
    ASSERT_TRUE(runUntil([&] { return m_client->connectionState() == State::reconnecting; }));

    startServer();
    ASSERT_TRUE(runUntil(
        [&] { return m_client->connectionState() == State::connected && m_server->hasClients(); }));
    m_client->sendMessage(Variable{VariableName::settings, "{}", std::nullopt}.toJson());
    EXPECT_TRUE(runUntil([&] { return m_fromClient.size() == 1; }));
}

TEST_F(WebSocketClientTest, TheTokenStaysOutOfTheLog) {
    LogCapture log;
    ASSERT_TRUE(connectClient());
    EXPECT_EQ(log.matching(LogLevel::Fine,
                           "Connecting ws://127.0.0.1:" + std::to_string(m_port) + "/skarnelio")
                  .size(),
              1u);
    EXPECT_FALSE(log.matching(LogLevel::Fine, "WebSocket state: connected").empty());
    EXPECT_EQ(log.dump().find(m_access.token), std::string::npos);
}

TEST_F(WebSocketClientTest, TheServerKeepsOnlyClientsWithTheRunsToken) {
    // All three use the server's real port; the last even has the right token, but under another
    // path. m_client is never opened here, so a client the server counts could be no other than
    // the stranger.
    const std::string addresses[] = {
        CoreAccess{"another token"}.clientAddress(m_port),
        CoreAccess::probeAddress(m_port),
        "ws://127.0.0.1:" + std::to_string(m_port) + "/elsewhere?token=" + m_access.token,
    };
    for (const auto& address : addresses) {
        WebSocketClient stranger(address, Clock::system());
        stranger.open();
        // Turned away: the stranger is down again and waits to try anew.
        runUntil([&] { return stranger.connectionState() == State::reconnecting; }, 30s);
        EXPECT_FALSE(m_server->hasClients()) << CoreAccess::loggableAddress(address);
    }
}

TEST_F(WebSocketClientTest, FramesSentWhileDownAreDropped) {
    // The client is not open yet, so there is no connection to carry this frame.
    m_client->sendMessage(Variable{VariableName::settings, "{}", std::nullopt}.toJson());
    ASSERT_TRUE(connectClient());
    // A frame kept from before would arrive ahead of one sent now.
    const Variable now{VariableName::settings, R"({"now":true})", std::nullopt};
    m_client->sendMessage(now.toJson());
    ASSERT_TRUE(runUntil([&] { return !m_fromClient.empty(); }, 30s));
    ASSERT_EQ(m_fromClient.size(), 1u);
    EXPECT_EQ(Variable::fromJson(m_fromClient[0].dataToMap()), now);
}

}  // namespace
