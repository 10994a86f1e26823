/*
 * Picks one IPv4 address of this machine. `primaryIPv4` takes the default route's interface name
 * from the routing table, gathers the running interfaces with their addresses, and lets `choose`
 * match the two by name. Parsing and choice work only on their arguments, so they can be run on
 * made-up tables and lists.
 */
#include "platform/linux/linux_lan_address.h"

#include <algorithm>

#include <QFile>
#include <QNetworkInterface>

namespace {

const QString routeTablePath = QStringLiteral("/proc/net/route");

std::vector<LinuxLanAddress::Interface> runningInterfaces() {
    std::vector<LinuxLanAddress::Interface> found;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        LinuxLanAddress::Interface entry{interface.name(), {}};
        for (const QNetworkAddressEntry& address : interface.addressEntries()) {
            const QHostAddress ip = address.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback()) {
                entry.ipv4.push_back(ip.toString().toStdString());
            }
        }
        // Kept even without an IPv4 address; `choose` passes over such entries.
        found.push_back(std::move(entry));
    }
    return found;
}

}  // namespace

std::optional<std::string> LinuxLanAddress::primaryIPv4() const {
    QFile table(routeTablePath);
    std::optional<QString> defaultInterface;
    // An unreadable table is no error: the name stays unset and `choose` falls back to the first
    // interface with an address.
    if (table.open(QIODevice::ReadOnly)) {
        defaultInterface = defaultRouteInterface(table.readAll());
    }
    return choose(runningInterfaces(), defaultInterface);
}

std::optional<QString> LinuxLanAddress::defaultRouteInterface(const QByteArray& routeTable) {
    // "Iface Destination Gateway Flags RefCnt Use Metric Mask ...", one route a line after the
    // header, numbers in hexadecimal.
    const QList<QByteArray> lines = routeTable.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        // Drops the empty piece after the last newline and cut-off lines, and keeps `fields[7]` in
        // range.
        if (fields.size() < 8) {
            continue;
        }
        if (fields[1] == "00000000" && fields[7] == "00000000") {
            return QString::fromLatin1(fields[0]);
        }
    }
    return std::nullopt;
}

std::optional<std::string> LinuxLanAddress::choose(const std::vector<Interface>& interfaces,
                                                   const std::optional<QString>& defaultInterface) {
    if (defaultInterface) {
        const auto routed =
            std::find_if(interfaces.begin(), interfaces.end(),
                         [&](const Interface& i) { return i.name == *defaultInterface; });
        // The routed interface may be missing from the list or have no IPv4 address; then the
        // search below decides.
        if (routed != interfaces.end() && !routed->ipv4.empty()) {
            return routed->ipv4.front();
        }
    }
    for (const Interface& interface : interfaces) {
        if (!interface.ipv4.empty()) {
            return interface.ipv4.front();
        }
    }
    return std::nullopt;
}
