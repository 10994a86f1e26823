/*
 * Reads the registry synchronously inside the coroutine; a missing value still gives an optional
 * that holds text, never nullopt.
 */
#include "platform/windows/windows_device_identifier.h"

#include <QSettings>

#include "base/text/utf16.h"

QCoro::Task<std::optional<std::string>> WindowsDeviceIdentifier::deviceId() {
    const QSettings registry(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\SQMClient"),
                             QSettings::NativeFormat);
    co_return toStdString(registry.value(QStringLiteral("MachineId")).toString());
}
