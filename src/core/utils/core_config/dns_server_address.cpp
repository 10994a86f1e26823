/*
 * Turns the text of a DNS server setting into a DnsServerAddress, and that into the JSON entry for
 * the core. The forms are tried in a fixed order: a text with "://" is a URL, then the whole text
 * is tried as a bare host, and only then is a port split off. A failed check ends in an empty
 * optional, which require turns into a FormatError. The form that matched decides whether port or
 * url is set, and coreEntry chooses its output by those two.
 */
#include "core/utils/core_config/dns_server_address.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <QString>
#include <QUrl>

#include "base/errors/errors.h"
#include "core/utils/core_config/ip_address_text.h"
#include "core/utils/integer_text.h"

namespace {

constexpr std::array<std::string_view, 6> urlSchemes{
    "https", "https+local", "tcp", "tcp+local", "udp", "quic+local",
};

// RFC 1123 host names: labels of letters, digits and inner hyphens, at most 253 characters.
bool isHostName(std::string_view text) {
    // A final dot is refused here, so "dns.example." is no host name; two dots in a row fail below
    // as an empty label.
    if (text.empty() || text.size() > 253 || text.back() == '.') {
        return false;
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('.', start), text.size());
        const std::string_view label = text.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            !std::ranges::all_of(label,
                                 [](unsigned char c) { return std::isalnum(c) || c == '-'; })) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool isHost(std::string_view text) {
    return isIpAddressText(text) || isHostName(text);
}

std::optional<int> portNumber(std::string_view text) {
    // parseDecimalInt also takes white space and a sign, so this check is what refuses "+53"; a
    // number too large for int passes it but comes back empty.
    if (text.empty() ||
        !std::ranges::all_of(text, [](unsigned char c) { return std::isdigit(c); })) {
        return std::nullopt;
    }
    const auto port = parseDecimalInt(text);
    return port && *port >= 1 && *port <= 65535 ? port : std::nullopt;
}

std::optional<DnsServerAddress> parseUrl(std::string_view text) {
    const QUrl url(QString::fromUtf8(text.data(), qsizetype(text.size())), QUrl::StrictMode);
    const std::string scheme = url.scheme().toLower().toStdString();
    if (!url.isValid() || std::ranges::find(urlSchemes, scheme) == urlSchemes.end()) {
        return std::nullopt;
    }
    const std::string host = url.host().toStdString();
    if (!isHost(host)) {
        return std::nullopt;
    }
    return DnsServerAddress{.host = host, .port = std::nullopt, .url = std::string(text)};
}

}  // namespace

std::optional<DnsServerAddress> DnsServerAddress::parse(std::string_view text) {
    if (text.find("://") != std::string_view::npos) {
        return parseUrl(text);
    }
    if (isHost(text)) {
        return DnsServerAddress{.host = std::string(text)};
    }
    // "[v6]:port", then "host:port"; a bare IPv6 address has been taken above.
    std::string_view host;
    std::string_view port;
    if (text.starts_with('[')) {
        // In "[2001:db8::1]:53" the match is at 12, so the host is the 11 characters from 1 and
        // the port starts at 14.
        const auto close = text.find("]:");
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
        if (!isIpAddressText(host) || host.find(':') == std::string_view::npos) {
            return std::nullopt;
        }
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        // A colon left in the host means IPv6 without brackets, as in "2001:db8::1:99999", where
        // the port could not be told from a group.
        if (!isHost(host) || host.find(':') != std::string_view::npos) {
            return std::nullopt;
        }
    }
    const auto number = portNumber(port);
    if (!number) {
        return std::nullopt;
    }
    return DnsServerAddress{.host = std::string(host), .port = number};
}

DnsServerAddress DnsServerAddress::require(std::string_view text, std::string_view settingName) {
    if (auto address = parse(text)) {
        return *std::move(address);
    }
    throw FormatError(std::string(settingName) +
                      " is not a DNS server the core can use: give an address or host name, "
                      "optionally with \":port\", or a DNS URL (https://, tcp://, udp://)");
}

Json DnsServerAddress::coreEntry() const {
    if (url) {
        return *url;
    }
    if (port) {
        return Json{{"address", host}, {"port", *port}};
    }
    return host;
}
