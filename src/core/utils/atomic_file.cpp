#include "core/utils/atomic_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSaveFile>

#include "base/errors/errors.h"
#include "base/text/utf16.h"

namespace {

bool isNoRoom(int error) {
    return error == ENOSPC || error == EDQUOT;
}

[[noreturn]] void throwWriteError(const QString& path, const std::string& reason) {
    throw StateError("Cannot write " + toStdString(QFileInfo(path).fileName()) + ": " + reason);
}

// Qt's own texts say "Unknown error" for some failures of a full disk; the user is told the cause.
[[noreturn]] void throwDiskFull(const QString& path) {
    throw DiskFullError("Cannot write " + toStdString(QFileInfo(path).fileName()) +
                        ": no space left on the disk");
}

[[noreturn]] void throwSystemError(const QString& path, int error) {
    if (isNoRoom(error)) {
        throwDiskFull(path);
    }
    throwWriteError(path, std::strerror(error));
}

// Qt reports a write that found the disk full as a resource error (and an open with too many
// files open too, so that counts only for writes); errno, read right after the failed call, tells
// it where Qt does not.
[[noreturn]] void throwFileError(const QString& path, const QSaveFile& file, int error,
                                 bool writing) {
    if ((writing && file.error() == QFileDevice::ResourceError) || isNoRoom(error)) {
        throwDiskFull(path);
    }
    throwWriteError(path, toStdString(file.errorString()));
}

// The rename of the new file is durable only once its folder is synced too.
void syncFolderOf(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        throwSystemError(path, errno);
    }
    const int synced = ::fsync(descriptor);
    const int error = errno;
    ::close(descriptor);
    // A file system that cannot sync a folder (EINVAL) has nothing more to give.
    if (synced != 0 && error != EINVAL) {
        throwSystemError(path, error);
    }
}

}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes,
                         std::optional<QFileDevice::Permissions> permissions) {
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly) || (permissions && !file.setPermissions(*permissions))) {
        throwFileError(path, file, errno, false);
    }
    // QSaveFile buffers small writes and, when the buffer fails at its final flush, still commits
    // the file (empty on a full disk): flush and sync here, where a failure can still be seen.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        throwFileError(path, file, errno, true);
    }
    if (::fsync(file.handle()) != 0) {
        throwSystemError(path, errno);
    }
    if (!file.commit()) {
        throwFileError(path, file, errno, true);
    }
    syncFolderOf(path);
}
