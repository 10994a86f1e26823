#pragma once

#include <cstdint>
#include <memory>

#include "support/proxy_core/child_process.h"

// A real SOCKS5 server (Debian's microsocks) on 127.0.0.1 and a free port, without
// authentication, for tests of requests through a local proxy. It runs while the object lives.
class Socks5Server final {
public:
    // Starts the server and waits until it accepts connections; throws std::runtime_error when it
    // does not come up.
    Socks5Server();

    std::uint16_t port() const { return m_port; }

private:
    std::uint16_t m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};
