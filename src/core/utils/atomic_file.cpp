#include "core/utils/atomic_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include "base/errors/errors.h"
#include "base/text/utf16.h"

void writeFileAtomically(const QString& path, const QByteArray& bytes,
                         std::optional<QFileDevice::Permissions> permissions) {
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         (!permissions || file.setPermissions(*permissions)) &&
                         file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        throw StateError("Cannot write " + toStdString(QFileInfo(path).fileName()) + ": " +
                         toStdString(file.errorString()));
    }
}
