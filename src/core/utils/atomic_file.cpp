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

[[noreturn]] void throwWriteError(const QString& path, const std::string& reason) {
    throw StateError("Cannot write " + toStdString(QFileInfo(path).fileName()) + ": " + reason);
}

// The rename of the new file is durable only once its folder is synced too.
void syncFolderOf(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        throwWriteError(path, std::strerror(errno));
    }
    const int synced = ::fsync(descriptor);
    const int error = errno;
    ::close(descriptor);
    // A file system that cannot sync a folder (EINVAL) has nothing more to give.
    if (synced != 0 && error != EINVAL) {
        throwWriteError(path, std::strerror(error));
    }
}

}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes,
                         std::optional<QFileDevice::Permissions> permissions) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || (permissions && !file.setPermissions(*permissions))) {
        throwWriteError(path, toStdString(file.errorString()));
    }
    // QSaveFile buffers small writes and, when the buffer fails at its final flush, still commits
    // the file (empty on a full disk): flush and sync here, where a failure can still be seen.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        throwWriteError(path, toStdString(file.errorString()));
    }
    if (::fsync(file.handle()) != 0) {
        throwWriteError(path, std::strerror(errno));
    }
    if (!file.commit()) {
        throwWriteError(path, toStdString(file.errorString()));
    }
    syncFolderOf(path);
}
