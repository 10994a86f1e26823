#pragma once

#include <QString>

// Counts how often a file is written, by the kernel's notices on its folder: a file closed after
// writing under its name, or another file renamed to it (as an atomic replacement does). Counts
// from its construction on; the notices are read when count() is asked.
class FileWrites final {
public:
    explicit FileWrites(const QString& filePath);
    ~FileWrites();
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;

    int count();

private:
    QString m_fileName;
    int m_notices = -1;
    int m_count = 0;
};
