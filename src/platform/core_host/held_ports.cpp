/*
 * Tests ports by binding each for a moment; the probe goes at the end of its turn and frees the
 * port again.
 */
#include "platform/core_host/held_ports.h"

#include <QHostAddress>
#include <QTcpServer>

namespace HeldPorts {

std::optional<int> first(const std::vector<CoreConfiguration::Endpoint>& endpoints) {
    for (const auto& endpoint : endpoints) {
        const QHostAddress address(QString::fromStdString(endpoint.address));
        if (address.isNull() || endpoint.port < 1 || endpoint.port > 65535) {
            continue;
        }
        QTcpServer probe;
        // Other failures, such as a missing permission, do not count as held.
        if (!probe.listen(address, quint16(endpoint.port)) &&
            probe.serverError() == QAbstractSocket::AddressInUseError) {
            return endpoint.port;
        }
    }
    return std::nullopt;
}

}  // namespace HeldPorts
