#include "platform/platform_factory.h"

#include "platform/linux/linux_connectivity.h"
#include "platform/linux/linux_device_information.h"
#include "platform/linux/qt_dns_resolver.h"

std::unique_ptr<DnsResolver> PlatformFactory::createDnsResolver() {
    return std::make_unique<QtDnsResolver>();
}

std::unique_ptr<Connectivity> PlatformFactory::createConnectivity() {
    return std::make_unique<LinuxConnectivity>();
}

std::unique_ptr<DeviceInformation> PlatformFactory::createDeviceInformation() {
    return std::make_unique<LinuxDeviceInformation>();
}
