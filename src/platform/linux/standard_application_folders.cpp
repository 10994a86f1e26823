/*
 * Works out the application's folders when asked. A path given to the constructor wins over the
 * standard location. The data and log folders pass through `madeFolder`, which creates them before
 * returning them, while the configuration and assets paths are only computed.
 */
#include "platform/linux/standard_application_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "base/errors/errors.h"
#include "core/utils/private_files.h"

namespace {

QString madeFolder(const QString& path, const char* what) {
    // Qt gives an empty path when it cannot determine a location; that must not reach
    // `makeFolder`.
    if (path.isEmpty()) {
        throw StateError(std::string("Cannot create the ") + what + " folder");
    }
    PrivateFiles::makeFolder(path);
    return QDir::cleanPath(path);
}

// Qt 6.4 has no state location: the base directory specification's, by hand. A relative value is
// invalid there and is ignored.
QString standardStateFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset variable reads as an empty string, which is not absolute either: with the home
    // /home/a the base becomes /home/a/.local/state.
    if (!QDir::isAbsolutePath(base)) {
        base = QDir::home().filePath(QStringLiteral(".local/state"));
    }
    return QDir(base).filePath(QCoreApplication::applicationName());
}

}  // namespace

QString StandardApplicationFolders::configurationFolder() {
    // The generic location carries no application name, so the application's own folder is added
    // here.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("skarnelio"));
}

StandardApplicationFolders::StandardApplicationFolders(QString applicationSupportPath,
                                                       QString assetsPath, QString logPath)
    : m_applicationSupportPath(std::move(applicationSupportPath)),
      m_assetsPath(std::move(assetsPath)),
      m_logPath(std::move(logPath)) {}

QString StandardApplicationFolders::applicationSupportPath() {
    return madeFolder(m_applicationSupportPath.isEmpty()
                          ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                          : m_applicationSupportPath,
                      "application-support");
}

QString StandardApplicationFolders::logPath() {
    return madeFolder(m_logPath.isEmpty() ? standardStateFolder() : m_logPath, "log");
}

QString StandardApplicationFolders::assetsPath() {
    // A given path is returned as it is, neither checked nor created.
    if (!m_assetsPath.isEmpty()) {
        return m_assetsPath;
    }
    const QDir programFolder(QCoreApplication::applicationDirPath());
    // The build tree's copy first: a program run there reads its own build's files, also where an
    // installation lies beside it.
    const QString built = QDir::cleanPath(programFolder.filePath(QLatin1String(assetsFolder)));
    // For a program in /work/build this tests /work/build/data/assets; a plain file of that name
    // does not count.
    if (QFileInfo(built).isDir()) {
        return built;
    }
    return QDir::cleanPath(
        programFolder.filePath(QStringLiteral(SKARNELIO_INSTALLED_ASSETS_FOLDER)));
}
