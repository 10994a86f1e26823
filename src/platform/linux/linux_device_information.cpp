/*
 * Pairs Qt's name for the running system with a product name read from a file on each call.
 */
#include "platform/linux/linux_device_information.h"

#include <QFile>
#include <QSysInfo>

#include "base/text/utf16.h"

LinuxDeviceInformation::LinuxDeviceInformation(QString productNameFile)
    : m_productNameFile(std::move(productNameFile)) {}

QCoro::Task<DeviceDescription> LinuxDeviceInformation::describe() {
    QString product;
    QFile file(m_productNameFile);
    if (file.open(QIODevice::ReadOnly)) {
        product = QString::fromUtf8(file.read(256)).trimmed();
    }
    // An unreadable file and one holding only blanks both leave `product` empty.
    co_return DeviceDescription{toStdString(QSysInfo::prettyProductName()),
                                product.isEmpty() ? std::string("unknown") : toStdString(product)};
}
