#pragma once

#include <optional>
#include <string_view>

#include <QtGlobal>

// The process id in the listing of "lsof -i tcp:PORT": the second column of the first line that
// says LISTEN. Columns are separated by runs of blanks, as lsof pads them. Nothing when no line
// listens; FormatError when the listening line has no process id where lsof puts it.
std::optional<qint64> parseListeningPid(std::string_view lsofOutput);
