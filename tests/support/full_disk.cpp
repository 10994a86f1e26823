/*
 * The constructor tries to mount a tmpfs on the temporary folder, and m_mounted then decides how
 * fill(), release() and the destructor work. With the mount, a filler file takes the room and
 * removing it gives the room back. Without it, the process's file size limit is lowered and later
 * restored from m_oldLimit.
 */
#include "support/full_disk.h"

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <sched.h>
#include <sys/mount.h>

#include <gtest/gtest.h>
#include <QFile>

namespace {

bool mountPrivateTmpfs(const QByteArray& folder, int kibibytes) {
    // A new mount namespace needs privilege; without it this fails and the folder stays an
    // ordinary one.
    if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    // Mounts made from here on stay in this process's namespace and never reach the host.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return false;
    }
    const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0700";
    return ::mount("tmpfs", folder.constData(), "tmpfs", 0, options.constData()) == 0;
}

}  // namespace

FullDisk::FullDisk(int kibibytes) {
    EXPECT_TRUE(m_folder.isValid());
    m_mounted = mountPrivateTmpfs(QFile::encodeName(m_folder.path()), kibibytes);
}

FullDisk::~FullDisk() {
    // The limit belongs to the whole process, so it would outlast this object and fail the writes
    // of later tests.
    if (m_limited) {
        ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
    }
    // Unmounting comes before m_folder's own destructor removes the directory, and MNT_DETACH lets
    // it succeed even while files there are open.
    if (m_mounted) {
        ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
}

void FullDisk::fill() {
    if (m_mounted) {
        const int filler =
            ::open(QFile::encodeName(filePath(QStringLiteral(".filler"))).constData(),
                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(filler, 0);
        const std::vector<char> block(4096, 'x');
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        // The last partial block may still take a few bytes.
        while (::write(filler, block.data(), 1) > 0) {
        }
        ::close(filler);
        return;
    }
    // Beyond the limit a write fails with EFBIG instead of raising SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &m_oldLimit), 0);
    rlimit none = m_oldLimit;
    // The soft limit alone drops to zero; the hard limit stays, so an unprivileged process may
    // raise the soft one again.
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    m_limited = true;
}

void FullDisk::release() {
    if (m_mounted) {
        QFile::remove(filePath(QStringLiteral(".filler")));
        return;
    }
    if (m_limited) {
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &m_oldLimit), 0);
        m_limited = false;
    }
}
