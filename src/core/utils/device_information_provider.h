#pragma once

#include "base/provider/provider.h"
#include "core/utils/device_information.h"

// What the system tells about the machine. Start-up overrides it with
// PlatformFactory::createDeviceInformation(); tests with FakeDeviceInformation.
inline const Provider<DeviceInformation> deviceInformationProvider{
    "deviceInformationProvider", Provider<DeviceInformation>::Unimplemented{}};
