/*
 * Creates folders and files for their owner alone and narrows existing ones. The two makers throw
 * StateError naming just the last part of the path, while open reports failure by its result; all
 * three rely on tightened.
 */
#include "core/utils/private_files.h"

#include <QDir>
#include <QFileInfo>

#include "base/errors/errors.h"
#include "base/text/utf16.h"

namespace {

// Only the bits of the group and of others go; the user's own stay as they were.
bool tightened(const QString& path) {
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions current = QFile::permissions(path);
    // A mode that is already narrow is not written again; 0644 becomes 0600.
    return (current & others) == 0 || QFile::setPermissions(path, current & ~others);
}

}  // namespace

void PrivateFiles::makeFolder(const QString& path) {
    if (!QDir().mkpath(path) || !tightened(path)) {
        throw StateError("Cannot make the folder " + toStdString(QFileInfo(path).fileName()) +
                         " private");
    }
}

void PrivateFiles::makeFile(const QString& path) {
    QFile file(path);
    // ReadWrite creates a missing file but does not truncate, so existing contents survive.
    if (!open(file, QIODevice::ReadWrite)) {
        throw StateError("Cannot make the file " + toStdString(QFileInfo(path).fileName()) +
                         " private: " + toStdString(file.errorString()));
    }
}

bool PrivateFiles::open(QFile& file, QIODevice::OpenMode mode) {
    // The mode given to QFile::open applies only to a file it creates, so an existing one needs
    // tightened afterwards.
    return file.open(mode, fileMode) && tightened(file.fileName());
}
