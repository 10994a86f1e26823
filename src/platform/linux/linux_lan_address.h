#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "core/utils/lan_address.h"

// The LAN address on Linux: the default route from the kernel's routing table
// (/proc/net/route), the interfaces' addresses from Qt.
class LinuxLanAddress final : public LanAddress {
public:
    // One interface as the choice sees it: up and running ones only, without the loopback.
    struct Interface {
        QString name;
        std::vector<std::string> ipv4;
    };

    std::optional<std::string> primaryIPv4() const override;

    // The interface of the first IPv4 default route (destination and mask 0) of the routing table
    // text; none when it has none.
    static std::optional<QString> defaultRouteInterface(const QByteArray& routeTable);
    // The first address of the default route's interface, else the first address of the first
    // interface that has one.
    static std::optional<std::string> choose(const std::vector<Interface>& interfaces,
                                             const std::optional<QString>& defaultInterface);
};
