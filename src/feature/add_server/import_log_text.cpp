/*
 * Reduces links and addresses to a form fit for logs by building a new text from chosen pieces, so
 * a piece nobody chose cannot slip through.
 */
#include "feature/add_server/import_log_text.h"

#include <QUrl>

#include "base/text/utf16.h"
#include "core/utils/share_link/vpn_config.h"

namespace {

constexpr std::string_view separator = "://";

std::string hostAndPort(std::string_view host, std::string_view port) {
    // A colon in the host means IPv6, which needs brackets to keep the port apart: "2001:db8::1"
    // and "443" give "[2001:db8::1]:443".
    const bool ipv6 = host.find(':') != std::string_view::npos;
    std::string text = ipv6 ? "[" + std::string(host) + "]" : std::string(host);
    if (!port.empty()) {
        text += ":" + std::string(port);
    }
    return text;
}

}  // namespace

namespace ImportLogText {

std::string ofLink(std::string_view link, const VpnConfig* parsed) {
    const auto end = link.find(separator);
    // A scheme is letters only; anything else before "://" may be part of a secret.
    const bool hasScheme =
        end != std::string_view::npos && end > 0 && end <= 16 &&
        link.substr(0, end).find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos;
    std::string text =
        hasScheme ? std::string(link.substr(0, end + separator.size())) : std::string("link");
    if (parsed && !parsed->address().empty()) {
        text += (hasScheme ? "" : " ") + hostAndPort(parsed->address(), parsed->port());
    }
    return text;
}

std::string ofUrl(std::string_view url) {
    // Strict mode does not repair a malformed address, so such a text ends as "url".
    const QUrl parsed(toQString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        return "url";
    }
    // QUrl answers -1 for an address without an explicit port, and no port is written then.
    const std::string port = parsed.port() < 0 ? std::string() : std::to_string(parsed.port());
    return parsed.scheme().toStdString() + std::string(separator) +
           hostAndPort(parsed.host().toStdString(), port);
}

}  // namespace ImportLogText
