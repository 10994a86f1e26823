#include "platform/core_host/inbound_probe.h"

#include "core/network/tcp_connect.h"

namespace InboundProbe {

QCoro::Task<bool> accepts(std::string address, int port, std::chrono::milliseconds timeout) {
    return TcpConnect::opens(std::move(address), static_cast<std::uint16_t>(port), timeout);
}

}  // namespace InboundProbe
