#include "platform/linux/listening_pid.h"

#include <charconv>
#include <ranges>
#include <vector>

#include "base/errors/errors.h"

namespace {

// lsof pads its columns with blanks; a tab or the CR of a CRLF line counts as one too.
std::vector<std::string_view> columns(std::string_view line) {
    constexpr std::string_view blanks = " \t\r";
    std::vector<std::string_view> result;
    std::size_t begin = line.find_first_not_of(blanks);
    while (begin != std::string_view::npos) {
        const std::size_t end = line.find_first_of(blanks, begin);
        result.push_back(line.substr(begin, end == std::string_view::npos ? end : end - begin));
        begin = line.find_first_not_of(blanks, end);
    }
    return result;
}

// The state is lsof's last column, after the address; a connection's address has an arrow.
bool isListeningLine(const std::vector<std::string_view>& fields) {
    return fields.size() >= 2 && fields.back() == "(LISTEN)" &&
           fields[fields.size() - 2].find("->") == std::string_view::npos;
}

}  // namespace

std::optional<qint64> parseListeningPid(std::string_view lsofOutput) {
    for (const auto part : lsofOutput | std::views::split('\n')) {
        const auto fields = columns(std::string_view(part.begin(), part.end()));
        if (!isListeningLine(fields)) {
            continue;
        }
        qint64 pid = 0;
        if (fields.size() < 3) {
            throw FormatError("The listening line of lsof has no process id");
        }
        const std::string_view text = fields[1];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
        if (error != std::errc() || end != text.data() + text.size()) {
            throw FormatError("The listening line of lsof has no process id");
        }
        return pid;
    }
    return std::nullopt;
}
