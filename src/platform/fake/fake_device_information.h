/*
 * Answers with the description fixed at construction; the default is a constant, so results do not
 * depend on the machine running the test.
 */
#pragma once

#include "core/utils/device_information.h"

// Describes whatever machine the test names.
class FakeDeviceInformation final : public DeviceInformation {
public:
    explicit FakeDeviceInformation(DeviceDescription description = {"Test OS 1.0", "Test Machine"})
        : m_description(std::move(description)) {}

    QCoro::Task<DeviceDescription> describe() override { co_return m_description; }

private:
    DeviceDescription m_description;
};
