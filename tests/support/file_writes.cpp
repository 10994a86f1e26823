/*
 * The constructor watches the file's parent folder, so the kernel queues notices while the test
 * runs, and count() drains that queue and adds those that bear the file's name to a running total.
 */
#include "support/file_writes.h"

#include <array>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>

FileWrites::FileWrites(const QString& filePath) : m_fileName(QFileInfo(filePath).fileName()) {
    m_notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(m_notices, 0);
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    // The folder is watched, not the file, because a watch follows the inode and would lose the
    // file once another is renamed over it.
    EXPECT_GE(::inotify_add_watch(m_notices, folder.constData(), IN_CLOSE_WRITE | IN_MOVED_TO), 0);
}

FileWrites::~FileWrites() {
    if (m_notices >= 0) {
        ::close(m_notices);
    }
}

int FileWrites::count() {
    const QByteArray name = QFile::encodeName(m_fileName);
    alignas(inotify_event) std::array<char, 4096> buffer{};
    while (true) {
        // The descriptor is non-blocking, so an empty queue gives -1 and ends the loop.
        const ssize_t length = ::read(m_notices, buffer.data(), buffer.size());
        if (length <= 0) {
            return m_count;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            if (event->len > 0 && name == event->name) {
                ++m_count;
            }
            // Notices vary in length: with a 16-byte header and a len of 16, the next one starts
            // 32 bytes on.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}
