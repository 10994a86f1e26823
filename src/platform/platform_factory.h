#pragma once

#include <memory>

#include "core/utils/connectivity.h"
#include "core/utils/device_information.h"
#include "core/utils/dns_resolver.h"

// Makes the operating system's services for this platform; the one place that picks an
// implementation. Tests make the fakes of src/platform/fake/ themselves.
class PlatformFactory final {
public:
    PlatformFactory() = delete;

    static std::unique_ptr<DnsResolver> createDnsResolver();
    static std::unique_ptr<Connectivity> createConnectivity();
    static std::unique_ptr<DeviceInformation> createDeviceInformation();
};
