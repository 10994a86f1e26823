/*
 * Checks how replacement servers for a lost one are chosen: first the ordering alone, on hand-made
 * rows, then the whole path from stored rows and settings to configurations ready for the core.
 */
#include "feature/connection/user_server_alternatives.h"

#include <gtest/gtest.h>

#include "support/event_loop.h"

namespace {

VpnWithStatus row(std::optional<std::string> id, std::optional<double> delay = std::nullopt,
                  bool reachable = true) {
    VpnWithStatus result{
        .vpn = Vpn{.ip = "127.0.0.1",
                   .port = 1080,
                   .config = R"({"protocol":"socks","address":"127.0.0.1","port":"1080"})",
                   .id = std::move(id),
                   .protocol = VPNProtocol::socks}};
    // Without a delay and with reachable left true, the row gets no status at all, so it stands
    // for a server that was never measured.
    if (delay || !reachable) {
        result.status = VpnStatus{.status = reachable, .yourSpeed = delay};
    }
    return result;
}

std::vector<std::string> ids(const std::vector<Vpn>& servers) {
    std::vector<std::string> found;
    for (const Vpn& vpn : servers) {
        // Every server passed in must have an id; ordered() drops the rows without one.
        found.push_back(*vpn.id);
    }
    return found;
}

TEST(UserServerAlternatives, MeasuredReachableServersComeFirstByDelayThenTheListsOrder) {
    const std::vector<VpnWithStatus> rows = {
        row("plain-1"),
        row("slow", 300),
        row("lost", 10),
        row(std::nullopt, 5),
        row("unreachable", 1, false),
        row("fast", 40),
        row("plain-2"),
        row("", 20),
    };
    // 40 comes before 300; "unreachable" gains nothing from its delay of 1 and keeps its list
    // place between the plain rows. The lost server and the rows with a missing or empty id are
    // left out.
    EXPECT_EQ(ids(UserServerAlternatives::ordered(rows, "lost")),
              (std::vector<std::string>{"fast", "slow", "plain-1", "unreachable", "plain-2"}));
}

TEST(UserServerAlternatives, EveryOtherServerIsACandidateBuiltWithTheSettings) {
    std::vector<VpnWithStatus> rows;
    for (std::size_t i = 0; i < 22; ++i) {
        rows.push_back(row("server-" + std::to_string(i)));
    }
    // A delay of 1 ranks this row first, so its unreadable configuration must be skipped without
    // ending the search.
    VpnWithStatus broken = row("broken", 1);
    broken.vpn.config = "not json";
    rows.insert(rows.begin(), broken);
    UserServerAlternatives alternatives({
        .servers = [&] { return rows; },
        .settings = [] { return SettingsState().copyWith({.socksProxyPort = "23456"}); },
        .countryRules = []() -> QCoro::Task<GeoCountryRules> { co_return {}; },
    });
    const auto candidates = runTask(alternatives.candidates("server-0"));
    // Neither the lost server nor the one that does not build.
    ASSERT_EQ(candidates.size(), 21u);
    EXPECT_EQ(candidates.back().vpnId, "server-21");
    EXPECT_EQ(candidates.front().vpnId, "server-1");
    const Json configuration = Json::parse(candidates.front().configuration);
    // The port is text in the settings but a number in the configuration.
    EXPECT_EQ(configuration["inbounds"][0]["port"], 23456);
    EXPECT_EQ(configuration["outbounds"][0]["protocol"], "socks");
}

}  // namespace
