#include "platform/core_host/core_log.h"

#include <utility>

#include "core/utils/private_files.h"

bool CoreLog::open(const QString& path, QString* error) {
    m_file.close();
    m_file.setFileName(path);
    // The mode is given at creation, so the file is never readable by others, not even briefly;
    // a file left by an earlier version may have another mode.
    if (!PrivateFiles::open(m_file, QIODevice::WriteOnly | QIODevice::Append)) {
        if (error != nullptr) {
            *error = m_file.errorString();
        }
        m_file.close();
        return false;
    }
    return true;
}

bool CoreLog::moveEarlier(const QString& earlierPath, const QString& path, QString* error) {
    if (!QFile::exists(earlierPath) || QFile::exists(path)) {
        return true;
    }
    const auto aside = [](const QString& file) { return file + QStringLiteral(".1"); };
    // The older half first: a failure then leaves the current lines where they were.
    for (const auto& [from, to] :
         {std::pair{aside(earlierPath), aside(path)}, std::pair{earlierPath, path}}) {
        if (!QFile::exists(from) || QFile::exists(to)) {
            continue;
        }
        QFile file(from);
        // A move across file systems copies; the copy keeps the user-only mode.
        if (!file.rename(to)) {
            if (error != nullptr) {
                *error = file.errorString();
            }
            return false;
        }
    }
    return true;
}

void CoreLog::append(QByteArrayView bytes) {
    if (!m_file.isOpen() || bytes.isEmpty()) {
        return;
    }
    if (m_file.size() > 0 && m_file.size() + bytes.size() > m_cap) {
        rotate();
    }
    m_file.write(bytes.data(), bytes.size());
    m_file.flush();
}

void CoreLog::rotate() {
    const QString path = m_file.fileName();
    m_file.close();
    QFile::remove(oldFileName());
    QFile::rename(path, oldFileName());
    open(path, nullptr);
}
