#pragma once

#include <QFile>
#include <QFileDevice>
#include <QString>

// The user's data (servers, keys, tokens, the hosts visited) is for the user alone: the
// application's folders are 0700 and its files 0600, also where an earlier run or another program
// made them wider.
namespace PrivateFiles {

// The mode of a file that is written whole (writeFileAtomically takes it).
inline constexpr QFileDevice::Permissions fileMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Makes the folder and its missing parents; the folder itself ends without any right of the group
// or of others (0700). Throws StateError when it cannot be made or tightened.
void makeFolder(const QString& path);

// Creates the file empty when it is missing; the file ends without any right of the group or of
// others (0600). Throws StateError.
void makeFile(const QString& path);

// QFile::open, creating a missing file as 0600 and taking the group's and others' rights from an
// existing one; false, with the file's error, when either fails.
bool open(QFile& file, QIODevice::OpenMode mode);

}  // namespace PrivateFiles
