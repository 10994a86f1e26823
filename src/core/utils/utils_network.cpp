/*
 * Answers network and device questions through the interfaces passed in, and finds a free port by
 * binding a real socket. The two host look-ups turn an exception into an empty address list, so
 * their callers see no address instead of an error. The device and connectivity queries catch
 * nothing and let exceptions reach the awaiting caller.
 */
#include <QTcpServer>

#include "base/logging/logger.h"
#include "base/text/utf16.h"
#include "core/utils/utils.h"

namespace {

const Logger& utilsNetworkLog() {
    return Logger::get("Utils");
}

}  // namespace

QCoro::Task<std::optional<std::string>> Utils::ipLookup(DnsResolver& resolver, std::string host) {
    std::vector<QHostAddress> addresses;
    try {
        addresses = co_await resolver.lookup(std::move(host));
    } catch (const std::exception& error) {
        utilsNetworkLog().fine(std::string("ipLookup: ") + error.what());
    }
    // A failed look-up leaves the list empty, so it ends here just like one without results.
    if (addresses.empty()) {
        co_return std::nullopt;
    }
    co_return toStdString(addresses.front().toString());
}

QCoro::Task<IpLookupResult> Utils::lookupIps(DnsResolver& resolver, std::string host) {
    std::vector<QHostAddress> addresses;
    try {
        addresses = co_await resolver.lookup(std::move(host));
    } catch (const std::exception&) {
        // Nothing is logged: callers resolve many names and treat a failure as no address.
    }
    IpLookupResult result;
    for (const QHostAddress& address : addresses) {
        std::string text = toStdString(address.toString());
        // Whatever is not IPv6 is listed as IPv4; the resolver's order is kept within each list.
        if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            result.ipv6.push_back(std::move(text));
        } else {
            result.ipv4.push_back(std::move(text));
        }
    }
    co_return result;
}

QCoro::Task<std::string> Utils::getDeviceInfo(DeviceInformation& device) {
    const DeviceDescription description = co_await device.describe();
    co_return description.system + ", " + description.product;
}

QCoro::Task<bool> Utils::isInternetOn(Connectivity& connectivity) {
    const std::vector<ConnectionType> types = co_await connectivity.checkConnectivity();
    // An empty list counts as online, and types after the first are not looked at.
    co_return types.empty() || types.front() != ConnectionType::None;
}

std::optional<std::uint16_t> Utils::lookForOpenPort(PortRange range) {
    // The counter is wider than a port: with `last` at 65535 a 16-bit one would wrap to 0 and
    // never end the loop. A range whose first port lies above its last gives nothing.
    for (std::uint32_t port = range.first; port <= range.last; ++port) {
        QTcpServer server;
        if (server.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
            server.close();
            return static_cast<std::uint16_t>(port);
        }
    }
    return std::nullopt;
}
