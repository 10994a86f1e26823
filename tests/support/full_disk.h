#pragma once

#include <sys/resource.h>

#include <QString>
#include <QTemporaryDir>

// A folder on a disk that a test fills up. As root it is a small tmpfs mounted in a mount
// namespace of this test process alone, and fill() takes its last free byte; elsewhere it is an
// ordinary folder and fill() caps the size of every file this process writes at zero
// (RLIMIT_FSIZE), which fails the writes in the same place. Either way a write that needs room
// fails at the system call, as on a full disk, while reading and renaming still work.
class FullDisk final {
public:
    // A tmpfs of that many KiB: room for a few small files and their replacements by default, more
    // for a database.
    explicit FullDisk(int kibibytes = 256);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }
    bool isTmpfs() const { return m_mounted; }

    // From now on no write finds room.
    void fill();
    // The room comes back, as when the user has freed some space (nothing when it was not full).
    void release();

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_oldLimit{};
};
