#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "base/provider/provider_container.h"
#include "core/app/config.h"
#include "core/app/package_info.h"
#include "core/app/vpn_connection_status_notifier.h"
#include "core/services/advertising_repository.h"
#include "core/services/analytics_repository.h"
#include "core/services/cloud_messaging_repository.h"
#include "core/services/crash_reporter.h"
#include "core/services/local_notification_service.h"

namespace {

TEST(ConfigTest, ClientIdIsTheHashOfTheDeviceId) {
    struct Case {
        std::optional<std::string> deviceId;
        std::string clientId;
    };
    for (const Case& c :
         {Case{"abc", "756227931"}, Case{"", "1"}, Case{std::nullopt, "clientID"}}) {
        Config config;
        config.setDeviceId(c.deviceId);
        EXPECT_EQ(config.clientId, c.clientId) << c.deviceId.value_or("(none)");
        EXPECT_EQ(config.deviceId, c.deviceId);
    }
}

TEST(ConfigTest, MainsValuesBeforeStartUpCompletesThem) {
    const Config config;
    EXPECT_EQ(config.logLevel, LogLevel::All);
    EXPECT_EQ(config.environment, Environment::production);
    EXPECT_FALSE(config.debugPortalUnlocked);
    EXPECT_EQ(config.clientId, "clientID");
    EXPECT_EQ(config.deviceId, "clientID");
}

// Only a development build without an access code starts with the developer page unlocked.
TEST(ConfigTest, ForBuildUnlocksTheDeveloperPageOnlyInADevelopmentBuildWithoutCode) {
    struct Case {
        bool developmentBuild;
        const char* code;
        bool unlocked;
    };
    for (const Case c : {Case{true, "", true}, Case{true, "K@204518q", false},
                         Case{false, "K@204518q", false}, Case{false, "", false}}) {
        const Config config = Config::forBuild(c.developmentBuild, c.code, "https://api.example");
        EXPECT_EQ(config.debugPortalUnlocked, c.unlocked) << c.developmentBuild << " " << c.code;
        EXPECT_EQ(config.apiBaseUrl, "https://api.example");
        EXPECT_EQ(config.clientId, "clientID");
    }
}

// What only start-up can make must not quietly get a default anywhere else.
TEST(SharedProvidersTest, StartUpOnlyProvidersFailOutsideTheRootContainer) {
    ProviderContainer container;
    const std::vector<std::pair<std::string, std::function<void()>>> reads = {
        {"config", [&] { container.read(configProvider); }},
        {"packageInfo", [&] { container.read(packageInfoProvider); }},
        {"localNotification", [&] { container.read(localNotificationProvider); }},
        {"cloudMessaging", [&] { container.read(cloudMessagingRepositoryProvider); }},
        {"advertising", [&] { container.read(advertisingRepositoryProvider); }},
        {"analytics", [&] { container.read(analyticsRepositoryProvider); }},
        {"crashReporter", [&] { container.read(crashReporterProvider); }},
    };
    for (const auto& [name, read] : reads) {
        EXPECT_THROW(read(), UnimplementedError) << name;
    }
}

TEST(SharedProvidersTest, AnOverrideGivesStartUpsValue) {
    ProviderContainer container;
    Config config;
    config.setDeviceId("abc");
    container.overrideWithValue(configProvider, std::make_shared<Config>(config));
    EXPECT_EQ(container.read(configProvider)->clientId, "756227931");
}

TEST(VpnConnectionStatusTest, StartsDisconnectedOnTheDefaultPort) {
    ProviderContainer container;
    const auto notifier = container.read(vpnConnectionStatusProvider);
    EXPECT_EQ(notifier->state(), (VPNConnectionStatus{false, 10810}));
    EXPECT_EQ(container.read(vpnConnectionStatusProvider), notifier);
}

TEST(VpnConnectionStatusTest, EachPollGivesTheParsedPort) {
    struct Case {
        bool connected;
        std::string port;
        VPNConnectionStatus expected;
    };
    const Case cases[] = {
        {true, "10810", {true, 10810}},
        {true, "2080", {true, 2080}},
        {false, " 1080 ", {false, 1080}},
        {true, "abc", {true, 0}},
        {true, "", {true, 0}},
        {true, "10.5", {true, 0}},
        {true, "99999999999", {true, 0}},
    };
    VpnConnectionStatusNotifier notifier;
    std::optional<VPNConnectionStatus> heard;
    auto subscription = notifier.listen([&](const VPNConnectionStatus& s) { heard = s; });
    for (const Case& c : cases) {
        notifier.update(c.connected, c.port);
        EXPECT_EQ(notifier.state(), c.expected) << "'" << c.port << "'";
        EXPECT_EQ(heard, c.expected) << "'" << c.port << "'";
    }
}

}  // namespace
