/*
 * Checks how the answer of the host to "diagnoseServer" becomes a ServerProblem. The diagnoser
 * builds a configuration from the server, the settings and the country rules, sends it with the
 * check sites over a fake channel, and maps the text that comes back.
 */
#include <gtest/gtest.h>

#include "feature/connection/server_diagnoser.h"
#include "platform/fake/fake_vpn_channel.h"
#include "support/event_loop.h"

namespace {

Vpn socksServer(std::string config) {
    return Vpn{.ip = "127.0.0.1", .port = 1080, .config = std::move(config), .id = "a"};
}

// The host is asked with the configuration a start would build and the connection's check sites;
// what it cannot name, and what cannot be asked, reads as silence.
TEST(ServerDiagnoserTest, AsksTheHostWithTheStartsConfigurationAndReadsItsAnswer) {
    auto channel = std::make_shared<FakeVpnChannel>();
    ServerDiagnoser diagnoser(ServerDiagnoser::Dependencies{
        .channel = channel,
        .settings = [] { return SettingsState(); },
        .countryRules = []() -> QCoro::Task<GeoCountryRules> { co_return {}; },
        .checkSites = []() -> QCoro::Task<std::vector<std::string>> {
            co_return std::vector<std::string>{"http://check.test/generate_204"};
        },
    });
    const Vpn server = socksServer(R"({"protocol":"socks","address":"127.0.0.1","port":"1080"})");
    const struct {
        QVariant answer;
        ServerProblem expected;
    } cases[] = {
        {QStringLiteral("certificate"), ServerProblem::certificate},
        {QStringLiteral("credentials"), ServerProblem::credentials},
        {QStringLiteral("works"), ServerProblem::silent},
        {QStringLiteral("quota"), ServerProblem::silent},
        {QVariant(), ServerProblem::silent},
    };
    for (const auto& c : cases) {
        channel->setAnswer("diagnoseServer", c.answer);
        EXPECT_EQ(runTask(diagnoser.problemOf(server)), c.expected)
            << c.answer.toString().toStdString();
    }
    // The flat server entry arrives as a full configuration, with "socks" as the protocol of its
    // first outbound, and the check sites arrive as the text of a JSON array.
    const auto call = channel->callsOf("diagnoseServer").front();
    EXPECT_EQ(Json::parse(call.arguments.at("config"))["outbounds"][0]["protocol"], "socks");
    EXPECT_EQ(call.arguments.at("checkSites"), R"(["http://check.test/generate_204"])");

    // A failing call must not throw out of problemOf.
    channel->setFailure("diagnoseServer", "gone");
    EXPECT_EQ(runTask(diagnoser.problemOf(server)), ServerProblem::silent);
    // Counted after the failed call, so the equal count below proves that a server whose
    // configuration cannot be parsed is answered without asking the host.
    const auto asked = channel->callsOf("diagnoseServer").size();
    EXPECT_EQ(runTask(diagnoser.problemOf(socksServer("not json"))), ServerProblem::silent);
    EXPECT_EQ(channel->callsOf("diagnoseServer").size(), asked);
}

}  // namespace
