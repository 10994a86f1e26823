#pragma once

#include <optional>
#include <string_view>

#include <QtGlobal>

// The process id in a listing of lsof for a TCP port: the second column of the first line of a
// listening socket, one whose last column is "(LISTEN)" and whose address is no connection
// ("a->b"). A client of the port, or a word LISTEN in a command or host name, is no listener.
// Columns are separated by runs of blanks, as lsof pads them. Nothing when no line listens;
// FormatError when the listening line has no process id where lsof puts it.
std::optional<qint64> parseListeningPid(std::string_view lsofOutput);
