/*
 * Decides whether a text is an IP address, or an address with a prefix length. IPv4 is checked by
 * hand, part by part, while IPv6 is left to QHostAddress after a filter on the characters. The
 * range check splits at the first slash and uses the same two tests to choose the limit for the
 * prefix.
 */
#include "core/utils/core_config/ip_address_text.h"

#include <string>

#include <QAbstractSocket>
#include <QHostAddress>

#include "core/utils/integer_text.h"

namespace {

bool isIpv4(std::string_view text) {
    int parts = 0;
    while (true) {
        const auto dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part.front() == '0')) {
            return false;
        }
        for (char c : part) {
            if (c < '0' || c > '9') {
                return false;
            }
        }
        // At most three digits are left here, so stoi can neither throw nor overflow.
        if (std::stoi(std::string(part)) > 255) {
            return false;
        }
        ++parts;
        if (dot == std::string_view::npos) {
            return parts == 4;
        }
        text.remove_prefix(dot + 1);
    }
}

bool isIpv6(std::string_view text) {
    // Hexadecimal digits, colons and the dots of an embedded IPv4 address; no zone.
    if (text.find(':') == std::string_view::npos ||
        text.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos) {
        return false;
    }
    QHostAddress address;
    return address.setAddress(
               QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()))) &&
           address.protocol() == QAbstractSocket::IPv6Protocol;
}

}  // namespace

bool isIpAddressText(std::string_view text) {
    return isIpv4(text) || isIpv6(text);
}

bool isIpAddressOrRangeText(std::string_view text) {
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) {
        return isIpAddressText(text);
    }
    const std::string_view address = text.substr(0, slash);
    const std::string_view prefix = text.substr(slash + 1);
    const bool digitsOnly = !prefix.empty() && prefix.size() <= 3 &&
                            prefix.find_first_not_of("0123456789") == std::string_view::npos;
    if (!digitsOnly) {
        return false;
    }
    const int length = *parseDecimalInt(prefix);
    if (isIpv4(address)) {
        return length <= 32;
    }
    return isIpv6(address) && length <= 128;
}
