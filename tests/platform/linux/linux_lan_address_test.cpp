#include "platform/linux/linux_lan_address.h"

#include <gtest/gtest.h>

namespace {

const QByteArray header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

}  // namespace

// The default route is the line with destination and mask 0; a LAN route before it or a table
// without one give no interface.
TEST(LinuxLanAddressTest, DefaultRouteInterfaceOfTheRoutingTable) {
    const QByteArray wired = header +
                             "enp3s0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                             "enp3s0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    EXPECT_EQ(LinuxLanAddress::defaultRouteInterface(wired), QStringLiteral("enp3s0"));
    const QByteArray onlyLan =
        header + "wlan0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n";
    EXPECT_EQ(LinuxLanAddress::defaultRouteInterface(onlyLan), std::nullopt);
    EXPECT_EQ(LinuxLanAddress::defaultRouteInterface(header), std::nullopt);
    EXPECT_EQ(LinuxLanAddress::defaultRouteInterface("garbage"), std::nullopt);
}

// The default route's interface wins; without it (or without its address) the first interface
// with an address; none when no interface has one.
TEST(LinuxLanAddressTest, ChoosesTheDefaultRoutesAddressFirst) {
    const std::vector<LinuxLanAddress::Interface> interfaces{
        {QStringLiteral("docker0"), {"172.17.0.1"}},
        {QStringLiteral("enp3s0"), {"192.168.1.5", "192.168.1.6"}},
        {QStringLiteral("wlan0"), {}},
    };
    EXPECT_EQ(LinuxLanAddress::choose(interfaces, QStringLiteral("enp3s0")), "192.168.1.5");
    EXPECT_EQ(LinuxLanAddress::choose(interfaces, QStringLiteral("wlan0")), "172.17.0.1");
    EXPECT_EQ(LinuxLanAddress::choose(interfaces, std::nullopt), "172.17.0.1");
    EXPECT_EQ(LinuxLanAddress::choose({{QStringLiteral("wlan0"), {}}}, std::nullopt), std::nullopt);
}
