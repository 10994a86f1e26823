#pragma once

#include "core/utils/device_identifier.h"

// The machine identifier that Windows keeps in the registry (value "MachineId" under
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\SQMClient); empty text when the value is missing.
class WindowsDeviceIdentifier final : public DeviceIdentifier {
public:
    QCoro::Task<std::optional<std::string>> deviceId() override;
};
