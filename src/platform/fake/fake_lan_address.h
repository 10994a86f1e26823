#pragma once

#include <optional>
#include <string>

#include "core/utils/lan_address.h"

// Answers with the address the test sets; none by default.
class FakeLanAddress final : public LanAddress {
public:
    explicit FakeLanAddress(std::optional<std::string> address = std::nullopt)
        : m_address(std::move(address)) {}

    std::optional<std::string> primaryIPv4() const override { return m_address; }

private:
    std::optional<std::string> m_address;
};
