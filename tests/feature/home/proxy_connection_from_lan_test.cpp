/*
 * Checks the text that tells other devices on the network where to reach the two proxies. The
 * function under test combines the settings, the kind of connection and the LAN address, and gives
 * an empty string when one of them rules the line out. Fakes supply the last two, and either may
 * also be null.
 */
#include "feature/home/proxy_connection_from_lan.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/fake_connectivity.h"
#include "platform/fake/fake_lan_address.h"
#include "support/event_loop.h"

namespace {

// A connectivity source that fails, for the case in which the kind of network cannot be asked for.
class FailingConnectivity final : public Connectivity {
public:
    QCoro::Task<std::vector<ConnectionType>> checkConnectivity() override {
        throw std::runtime_error("no network service");
        // Never reached, but it makes the function a coroutine. The exception is then kept in the
        // task and thrown where the task is awaited; without this line it would leave the call
        // itself.
        co_return {};
    }
};

}  // namespace

// The line shows both proxies at the primary LAN address on a wired network as on a wireless one
// (and where the medium is unknown); otherwise it is empty.
TEST(ProxyConnectionFromLanTest, BothProxiesAtTheLanAddressWiredOrWireless) {
    const std::string line = "SOCKS: 192.168.1.5:10810\nHTTP Proxy: 192.168.1.5:10811";
    struct Case {
        bool allowed;
        ConnectionType type;
        std::optional<std::string> address;
        std::string expected;
    };
    const Case cases[] = {
        {true, ConnectionType::Wifi, "192.168.1.5", line},
        {true, ConnectionType::Ethernet, "192.168.1.5", line},
        {true, ConnectionType::Other, "192.168.1.5", line},
        {false, ConnectionType::Ethernet, "192.168.1.5", ""},
        {true, ConnectionType::None, "192.168.1.5", ""},
        {true, ConnectionType::Mobile, "192.168.1.5", ""},
        {true, ConnectionType::Ethernet, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Only the LAN permission is set, so the ports 10810 and 10811 in the expected line are
        // the defaults of the settings.
        const SettingsState settings =
            SettingsState().copyWith({.allowConnectionsFromLAN = c.allowed});
        const std::string text = runTask(proxyConnectionFromLan(
            settings, std::make_shared<FakeConnectivity>(std::vector{c.type}),
            std::make_shared<FakeLanAddress>(c.address)));
        EXPECT_EQ(text, c.expected) << static_cast<int>(c.type) << " " << c.allowed;
    }

    const SettingsState allowed = SettingsState().copyWith(
        {.socksProxyPort = "2080", .httpProxyPort = "2081", .allowConnectionsFromLAN = true});
    // Without a connectivity source the medium is unknown, and the line is still shown, here with
    // ports taken from the settings.
    EXPECT_EQ(runTask(proxyConnectionFromLan(allowed, nullptr,
                                             std::make_shared<FakeLanAddress>("10.0.0.7"))),
              "SOCKS: 10.0.0.7:2080\nHTTP Proxy: 10.0.0.7:2081");
    // A check that throws gives an empty line and lets no exception through, unlike a missing
    // source, which does not hold the line back.
    EXPECT_EQ(runTask(proxyConnectionFromLan(allowed, std::make_shared<FailingConnectivity>(),
                                             std::make_shared<FakeLanAddress>("10.0.0.7"))),
              "");
    EXPECT_EQ(runTask(proxyConnectionFromLan(allowed, nullptr, nullptr)), "");
}
