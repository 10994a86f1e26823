#include "core/utils/validator.h"

#include <algorithm>

#include <QHostAddress>
#include <QRegularExpression>

#include "base/text/base64.h"
#include "base/text/utf16.h"
#include "core/model/vpn_protocol.h"

namespace {

// The patterns are compiled once per thread: matching may happen on worker threads too.
const QRegularExpression& ipv4Pattern() {
    // An octet run may not continue a longer run of digits and dots on either side, so that
    // "999.1.1.1" does not yield "99.1.1.1"; a dot that ends a sentence may follow.
    thread_local const QRegularExpression pattern(QStringLiteral(
        R"((?<![0-9])(?<![0-9]\.))"
        R"((?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)(?:\.(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)){3})"
        R"((?![0-9])(?!\.[0-9]))"));
    return pattern;
}

const QRegularExpression& ipv6CandidatePattern() {
    // A whole run of hex digits, colons and dots (the dots for an embedded IPv4 tail) that holds a
    // colon and is not glued to a word; whether it is an address is decided by parsing it.
    thread_local const QRegularExpression pattern(
        QStringLiteral(R"((?<![0-9A-Za-z:.])(?=[0-9A-Fa-f.]*:)[0-9A-Fa-f:.]++(?![0-9A-Za-z:]))"));
    return pattern;
}

const QRegularExpression& domainPattern() {
    thread_local const QRegularExpression pattern(
        QStringLiteral(R"(\b[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}\b)"));
    return pattern;
}

const QRegularExpression& urlPattern() {
    // The path stops at any white space, the Unicode spaces included.
    thread_local const QRegularExpression pattern(
        QStringLiteral(R"(\b((https?|ftp):\/\/)([a-zA-Z0-9.-]+\.[a-zA-Z]{2,})(:\d{1,5})?)"
                       R"((\/[^\s\x{00A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F})"
                       R"(\x{205F}\x{3000}\x{FEFF}]*)?\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool isStandardBase64Digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

const QRegularExpression& linkLinePattern() {
    thread_local const QRegularExpression pattern(
        QStringLiteral("\\A(%1|http://|https://).+").arg(toQString(VPNProtocols::regex())),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

// The lines of a text, without their breaks: "\n", "\r\n", "\r", U+2028 and U+2029 end a line.
std::vector<std::string_view> lines(std::string_view text) {
    static constexpr std::string_view lineSeparator = "\u2028";
    static constexpr std::string_view paragraphSeparator = "\u2029";
    std::vector<std::string_view> result;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t breakLength = 0;
        if (text[i] == '\n') {
            breakLength = 1;
        } else if (text[i] == '\r') {
            breakLength = i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        } else if (text.substr(i, 3) == lineSeparator || text.substr(i, 3) == paragraphSeparator) {
            breakLength = 3;
        }
        if (breakLength == 0) {
            ++i;
            continue;
        }
        result.push_back(text.substr(start, i - start));
        i += breakLength;
        start = i;
    }
    result.push_back(text.substr(start));
    return result;
}

std::string firstMatch(const QRegularExpression& pattern, std::string_view text) {
    const QRegularExpressionMatch match = pattern.match(toQString(text));
    return match.hasMatch() ? toStdString(match.captured(0)) : std::string();
}

std::string firstIpv6(std::string_view text) {
    QRegularExpressionMatchIterator it = ipv6CandidatePattern().globalMatch(toQString(text));
    while (it.hasNext()) {
        QString candidate = it.next().captured(0);
        // A sentence may end right after the address.
        while (candidate.endsWith(QLatin1Char('.'))) {
            candidate.chop(1);
        }
        QHostAddress address;
        if (address.setAddress(candidate) && address.protocol() == QAbstractSocket::IPv6Protocol) {
            return toStdString(candidate);
        }
    }
    return {};
}

}  // namespace

bool Validator::isIPAddress(std::string_view text) {
    return ipv4Pattern().match(toQString(text)).hasMatch();
}

bool Validator::isIPV6Address(std::string_view text) {
    return !firstIpv6(text).empty();
}

bool Validator::isDomain(std::string_view text) {
    return domainPattern().match(toQString(text)).hasMatch();
}

bool Validator::isValidURL(std::string_view text) {
    return urlPattern().match(toQString(text)).hasMatch();
}

bool Validator::isBase64(std::string_view text) {
    // Groups of four digits of the standard alphabet, "=" only as the last one or two characters.
    // A plain pass: a pattern over a pasted text of megabytes took about a second per megabyte.
    if (text.size() % 4 != 0) {
        return false;
    }
    std::size_t digits = text.size();
    for (int padding = 0; padding < 2 && digits > 0 && text[digits - 1] == '='; ++padding) {
        --digits;
    }
    if (!std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(digits),
                     isStandardBase64Digit)) {
        return false;
    }
    return Base64::tryDecode(text).has_value();
}

std::vector<std::string> Validator::extractUrls(std::string_view text) {
    std::vector<std::string> links;
    for (const std::string_view line : lines(text)) {
        if (linkLinePattern().match(toQString(line)).hasMatch()) {
            links.emplace_back(line);
        }
    }
    return links;
}

std::string Validator::extractValidURL(std::string_view text) {
    return firstMatch(urlPattern(), text);
}

std::string Validator::extractDomain(std::string_view text) {
    return firstMatch(domainPattern(), text);
}

std::string Validator::extractIP(std::string_view text) {
    std::string ipv4 = firstMatch(ipv4Pattern(), text);
    return ipv4.empty() ? firstIpv6(text) : ipv4;
}
