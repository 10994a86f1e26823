#pragma once

#include <optional>

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Replaces the file at `path` as a whole: a crash or a full disk midway leaves the old file, never
// half of the new one or an empty one. Every byte is known to be on the disk (file and folder
// synced) before the call returns. The permissions, when given, are those of the new file from its
// first byte on. Throws StateError naming the file (not the folder) when it cannot be written,
// DiskFullError when there was no room for it; the old file is then unchanged.
void writeFileAtomically(const QString& path, const QByteArray& bytes,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);
