/*
 * Runs the Linux resolver, device information and connectivity check against the real system, with
 * runTask waiting for each asynchronous result. Where the answer depends on the machine, the tests
 * accept any plausible one instead of a fixed value.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "base/errors/errors.h"
#include "platform/linux/linux_connectivity.h"
#include "platform/linux/linux_device_information.h"
#include "platform/linux/qt_dns_resolver.h"
#include "support/event_loop.h"

namespace {

bool contains(const std::vector<QHostAddress>& addresses, const QHostAddress& address) {
    return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

TEST(LinuxPlatformTest, ResolverAnswersFromTheSystemResolver) {
    QtDnsResolver resolver;
    const auto literal = runTask(resolver.lookup("192.0.2.7"));
    EXPECT_TRUE(contains(literal, QHostAddress(QStringLiteral("192.0.2.7"))));
    const auto local = runTask(resolver.lookup("localhost"));
    // Whether localhost gives the IPv4 or the IPv6 loopback address depends on the system's
    // configuration, so either will do.
    EXPECT_TRUE(contains(local, QHostAddress(QHostAddress::LocalHost)) ||
                contains(local, QHostAddress(QHostAddress::LocalHostIPv6)));
    EXPECT_THROW(runTask(resolver.lookup("")), HttpError);
}

TEST(LinuxPlatformTest, DeviceInformationReadsTheProductName) {
    QTemporaryDir dir;
    const QString productFile = dir.filePath(QStringLiteral("product_name"));
    QFile file(productFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Test Board 3000\n");
    // Closing flushes the buffered text, so that describe() finds it when it reads the file.
    file.close();
    const DeviceDescription described = runTask(LinuxDeviceInformation(productFile).describe());
    // The line break that ends the file is not part of the name.
    EXPECT_EQ(described.product, "Test Board 3000");
    EXPECT_FALSE(described.system.empty());
    // A product file that does not exist gives a fallback name, not an error.
    EXPECT_EQ(
        runTask(LinuxDeviceInformation(dir.filePath(QStringLiteral("none"))).describe()).product,
        "unknown");
}

TEST(LinuxPlatformTest, ConnectivityAlwaysReportsSomething) {
    LinuxConnectivity connectivity;
    EXPECT_FALSE(runTask(connectivity.checkConnectivity()).empty());
}

}  // namespace
