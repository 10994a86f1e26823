#include <gtest/gtest.h>
#include <QTcpServer>

#include "core/utils/utils.h"

namespace {

// Two neighbouring free loopback ports, the first one held by `holder`.
Utils::PortRange holdFirstOfTwoPorts(QTcpServer& holder) {
    for (quint16 port = 20000; port < 60000; port += 2) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, port + 1)) {
            continue;
        }
        probe.close();
        if (holder.listen(QHostAddress::LocalHost, port)) {
            return {port, static_cast<std::uint16_t>(port + 1)};
        }
    }
    throw std::runtime_error("no free pair of ports");
}

TEST(UtilsNetworkTest, LookForOpenPortSkipsAHeldPort) {
    QTcpServer holder;
    const Utils::PortRange range = holdFirstOfTwoPorts(holder);
    EXPECT_EQ(Utils::lookForOpenPort(range), range.last);
    // The port it names is free again.
    QTcpServer again;
    EXPECT_TRUE(again.listen(QHostAddress::LocalHost, range.last));
    EXPECT_EQ(Utils::lookForOpenPort({range.first, range.first}), std::nullopt);
}

}  // namespace
