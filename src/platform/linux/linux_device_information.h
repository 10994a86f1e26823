#pragma once

#include <QString>

#include "core/utils/device_information.h"

// The distribution's name and version, and the machine's product name from the firmware tables.
class LinuxDeviceInformation final : public DeviceInformation {
public:
    // `productNameFile` is the firmware's product-name file; tests pass their own.
    explicit LinuxDeviceInformation(
        QString productNameFile = QStringLiteral("/sys/class/dmi/id/product_name"));

    QCoro::Task<DeviceDescription> describe() override;

private:
    QString m_productNameFile;
};
