#pragma once

#include "core/utils/device_identifier.h"

// Gives whatever id the test names, and counts the questions.
class FakeDeviceIdentifier final : public DeviceIdentifier {
public:
    explicit FakeDeviceIdentifier(std::optional<std::string> id) : m_id(std::move(id)) {}

    QCoro::Task<std::optional<std::string>> deviceId() override {
        ++m_calls;
        co_return m_id;
    }
    int calls() const { return m_calls; }

private:
    std::optional<std::string> m_id;
    int m_calls = 0;
};
