#include <optional>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/errors/errors.h"
#include "base/json/bounded_json.h"
#include "base/logging/logger.h"
#include "base/text/utf16.h"
#include "core/repository/preference_file.h"
#include "core/utils/atomic_file.h"
#include "core/utils/private_files.h"
#include "core/utils/utils.h"

namespace {

const Logger& utilsFilesLog() {
    return Logger::get("Utils");
}

QString inDirectory(const QString& directory, std::string_view name) {
    return QDir(directory).filePath(toQString(name));
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw StateError("Cannot read " + toStdString(QFileInfo(path).fileName()) + ": " +
                         toStdString(file.errorString()));
    }
    return file.readAll();
}

// The preference file and its backup hold the user's settings and sealed secrets.
void copyPrivately(const QString& source, const QString& target) {
    writeFileAtomically(target, readAll(source), PrivateFiles::fileMode);
}

// Remembers which packaged file a data file was last copied from: the fingerprint of its bytes
// on the first line and, on the second, its size and modification time, which tell without
// reading it whether the packaged file is still the one copied. A marker of an earlier version
// holds the fingerprint alone.
QString markerPath(const QString& appSupportDir, std::string_view name) {
    return QDir(appSupportDir).filePath(QStringLiteral(".%1.packaged").arg(toQString(name)));
}

QByteArray fingerprint(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray stampOf(const QFileInfo& file) {
    return QByteArray::number(file.size()) + ' ' +
           QByteArray::number(file.lastModified().toMSecsSinceEpoch());
}

struct Marker {
    QByteArray fingerprint;
    QByteArray stamp;
};

Marker readMarker(const QString& path) {
    const QList<QByteArray> lines = readAll(path).split('\n');
    return {lines.value(0), lines.value(1)};
}

void writeMarker(const QString& path, const Marker& marker) {
    writeFileAtomically(path, marker.fingerprint + '\n' + marker.stamp + '\n',
                        PrivateFiles::fileMode);
}

}  // namespace

void Utils::copyRequiredFilesToAppFolders(const QString& assetsDir, const QString& appSupportDir) {
    PrivateFiles::makeFolder(appSupportDir);
    for (const std::string_view name : requiredFiles) {
        const QFileInfo asset(inDirectory(assetsDir, name));
        if (!asset.exists()) {
            throw StateError("Packaged data file " + std::string(name) + " is missing");
        }
        const QString target = inDirectory(appSupportDir, name);
        const QString markerFile = markerPath(appSupportDir, name);
        const QByteArray stamp = stampOf(asset);
        std::optional<QByteArray> bytes;
        if (QFileInfo::exists(target)) {
            // Without a marker the file was not put there by this copy (a download, say): keep it.
            // With one, copy again only when the packaged file is not the one copied last time.
            if (!QFileInfo::exists(markerFile)) {
                continue;
            }
            const Marker marker = readMarker(markerFile);
            if (marker.stamp == stamp) {
                continue;
            }
            bytes = readAll(asset.filePath());
            if (fingerprint(*bytes) == marker.fingerprint) {
                // The same bytes with a new time (a reinstall): only the stamp is renewed.
                writeMarker(markerFile, {marker.fingerprint, stamp});
                continue;
            }
        }
        if (!bytes) {
            bytes = readAll(asset.filePath());
        }
        // Readable by the user alone, as every file of the application-support folder.
        writeFileAtomically(target, *bytes, PrivateFiles::fileMode);
        writeMarker(markerFile, {fingerprint(*bytes), stamp});
        utilsFilesLog().fine("Copied " + std::string(name) + " from the packaged assets.");
    }
}

void Utils::verifySharedPreferenceFileHealth(const QString& appSupportDir) {
    const QString file = inDirectory(appSupportDir, PreferenceFile::fileName);
    const QString backup = inDirectory(appSupportDir, PreferenceFile::backupFileName);
    const std::string fileName(PreferenceFile::fileName);
    if (!QFileInfo::exists(file)) {
        utilsFilesLog().fine("Preference file " + fileName + " does not exist.");
        return;
    }
    try {
        const QByteArray text = readAll(file);
        const std::optional<Json> root =
            BoundedJson::tryParse(std::string_view(text.constData(), text.size()));
        if (!root) {
            throw FormatError("Text is not valid JSON.");
        }
        if (!root->is_object()) {
            throw FormatError("Root is not a JSON object.");
        }
    } catch (const AppError& error) {
        utilsFilesLog().fine("Preference file " + fileName + " is invalid: " + error.what());
        if (QFileInfo::exists(backup)) {
            copyPrivately(backup, file);
            utilsFilesLog().fine("Preference file " + fileName + " restored from the backup.");
        } else {
            if (!QFile::remove(file)) {
                throw StateError("Cannot delete the invalid preference file " + fileName);
            }
            utilsFilesLog().fine("No backup available to restore.");
        }
        return;
    }
    utilsFilesLog().fine("Preference file " + fileName + " is valid.");
    // A failing backup (a full disk) leaves the good file and the old backup alone; the next start
    // tries again.
    try {
        copyPrivately(file, backup);
        utilsFilesLog().fine("Backup created at " + toStdString(backup) + ".");
    } catch (const AppError& error) {
        utilsFilesLog().fine("Backup of " + fileName + " failed: " + error.what());
    }
}
