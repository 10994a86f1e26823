#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/utils/share_link/vpn_config.h"

TEST(VpnConfigBuild, ImportCheckStoresTrojanWithTls) {
    VpnConfig config = VpnConfig::parse("trojan://secret@t.example:443?sni=t.example#Home");
    config.prepareOutbound();
    EXPECT_FALSE(config.isMuxInitialized());
    EXPECT_EQ(config.build().outbounds().front().tag, "proxy");
    EXPECT_NE(config.vpnSpecificationString().find(R"("settingsSecurity":"tls")"),
              std::string::npos)
        << config.vpnSpecificationString();
}

TEST(VpnConfigBuild, StoredServerBecomesTheConnectConfiguration) {
    VpnConfig config = VpnConfig::fromJson(
        R"({"address":"203.0.113.9","port":"8388","method":"aes-128-gcm","password":"p",)"
        R"("ps":"SS","protocol":"shadowsocks","private":"true"})");
    config.prepare(SettingsState(), GeoCountryRules{});
    config.initializeConfig(V2Ray::LogLevel::info);
    const Json written = Json::parse(config.configString());
    EXPECT_EQ(written["log"]["loglevel"], "info");
    EXPECT_EQ(written["outbounds"][0]["tag"], "proxy");
    EXPECT_EQ(written["outbounds"][0]["settings"]["servers"][0]["port"], 8388);
    EXPECT_EQ(config.configString(), written.dump());
    EXPECT_THROW(config.prepare(SettingsState(), GeoCountryRules{}), StateError);
}
