#include "platform/linux/standard_application_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "base/errors/errors.h"
#include "core/utils/private_files.h"

StandardApplicationFolders::StandardApplicationFolders(QString applicationSupportPath,
                                                       QString assetsPath)
    : m_applicationSupportPath(std::move(applicationSupportPath)),
      m_assetsPath(std::move(assetsPath)) {}

QString StandardApplicationFolders::applicationSupportPath() {
    QString path = m_applicationSupportPath.isEmpty()
                       ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                       : m_applicationSupportPath;
    if (path.isEmpty()) {
        throw StateError("Cannot create the application-support folder");
    }
    PrivateFiles::makeFolder(path);
    return QDir::cleanPath(path);
}

QString StandardApplicationFolders::assetsPath() {
    if (!m_assetsPath.isEmpty()) {
        return m_assetsPath;
    }
    return QDir::cleanPath(
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(assetsFolder)));
}
