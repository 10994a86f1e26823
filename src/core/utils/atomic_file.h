#pragma once

#include <optional>

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Replaces the file at `path` as a whole: a crash midway leaves the old file, never half of the
// new one. The permissions, when given, are those of the new file from its first byte on. Throws
// StateError naming the file (not the folder) when it cannot be written.
void writeFileAtomically(const QString& path, const QByteArray& bytes,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);
