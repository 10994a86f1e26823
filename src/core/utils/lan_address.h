#pragma once

#include <optional>
#include <string>

// The machine's own address on its local network, as the operating system tells.
class LanAddress {
public:
    virtual ~LanAddress() = default;

    // The IPv4 address of the interface that carries the default route, else of the first
    // running interface but the loopback; none when the machine has neither. Wired and wireless
    // interfaces count alike.
    virtual std::optional<std::string> primaryIPv4() const = 0;
};
