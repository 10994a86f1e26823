#pragma once

#include <QString>

#include "core/utils/device_identifier.h"

// The machine id of systemd (the file's first line, 32 hexadecimal digits); nothing when the file
// cannot be read or holds no id.
class LinuxDeviceIdentifier final : public DeviceIdentifier {
public:
    // Tests pass their own file.
    explicit LinuxDeviceIdentifier(QString machineIdFile = QStringLiteral("/etc/machine-id"));

    QCoro::Task<std::optional<std::string>> deviceId() override;

private:
    QString m_machineIdFile;
};
