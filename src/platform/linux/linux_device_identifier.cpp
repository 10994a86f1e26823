/*
 * Reads the first line of the given file on each call and returns it trimmed, or nothing.
 */
#include "platform/linux/linux_device_identifier.h"

#include <QFile>

LinuxDeviceIdentifier::LinuxDeviceIdentifier(QString machineIdFile)
    : m_machineIdFile(std::move(machineIdFile)) {}

QCoro::Task<std::optional<std::string>> LinuxDeviceIdentifier::deviceId() {
    QFile file(m_machineIdFile);
    if (!file.open(QIODevice::ReadOnly)) {
        co_return std::nullopt;
    }
    // Bounded to 256 bytes; trimming drops the newline, so a blank first line counts as empty.
    const QByteArray id = file.readLine(256).trimmed();
    if (id.isEmpty()) {
        co_return std::nullopt;
    }
    co_return id.toStdString();
}
