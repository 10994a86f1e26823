#include "platform/core_host/core_log.h"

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
