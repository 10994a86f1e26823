#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QString>

// The permission bits of a file or folder as the system keeps them (0600, 0700).
inline unsigned modeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 0777;
}
