/*
 * Cuts a link into its URI parts by shrinking a view and copying each part into a LinkUri. split
 * takes off the fragment, query, scheme and authority in turn and leaves the rest as the path;
 * splitAuthority divides user info, host and port. Bad input is signalled by throwing Invalid,
 * which parse turns into FormatError and tryParse into an empty optional. Percent-decoding waits
 * until the query or fragment methods are called.
 */
#include "core/utils/share_link/link_uri.h"

#include <algorithm>

#include "base/errors/errors.h"
#include "base/text/pair_index.h"
#include "core/utils/share_link/link_text.h"

namespace {

bool isSchemeStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeChar(char c) {
    return isSchemeStart(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The reason is not owned, so it must point to a string literal or other lasting text.
struct Invalid {
    const char* reason;
};

void splitAuthority(std::string_view authority, LinkUri& uri) {
    // The last "@" divides, so "a@b@host" has the user info "a@b".
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        uri.userInfo = authority.substr(0, at);
        authority.remove_prefix(at + 1);
    }
    std::string_view portText;
    bool hasPort = false;
    // Brackets are handled apart because an IPv6 address has colons of its own.
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            throw Invalid{"unclosed IPv6 address"};
        }
        uri.host = authority.substr(1, close - 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                throw Invalid{"text after the IPv6 address"};
            }
            portText = rest.substr(1);
            hasPort = true;
        }
    } else {
        // The first colon ends the host, so "h:1:2" gives the port text "1:2", which the digit
        // check refuses.
        const std::size_t colon = authority.find(':');
        uri.host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            hasPort = true;
        }
    }
    // A bare colon, as in "host:", counts as no port.
    if (!hasPort || portText.empty()) {
        return;
    }
    if (!std::all_of(portText.begin(), portText.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        throw Invalid{"invalid port"};
    }
    // "00443" loses two zeros and becomes "443". For "000" no other digit is found, and the
    // minimum keeps the last zero.
    const std::size_t firstDigit = std::min(portText.find_first_not_of('0'), portText.size() - 1);
    portText.remove_prefix(firstDigit);
    // Eighteen digits fit a signed 64-bit integer; the port limit of 65535 is not applied here.
    if (portText.size() > 18) {
        throw Invalid{"port out of range"};
    }
    uri.port = std::string(portText);
}

LinkUri split(std::string_view text) {
    LinkUri uri;
    const std::size_t hash = text.find('#');
    if (hash != std::string_view::npos) {
        uri.fragment = std::string(text.substr(hash + 1));
        text = text.substr(0, hash);
    }
    const std::size_t question = text.find('?');
    if (question != std::string_view::npos) {
        uri.query = std::string(text.substr(question + 1));
        text = text.substr(0, question);
    }
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos && colon > 0 && isSchemeStart(text[0]) &&
        std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon),
                    isSchemeChar)) {
        uri.scheme = text.substr(0, colon);
        text.remove_prefix(colon + 1);
    }
    if (text.starts_with("//")) {
        text.remove_prefix(2);
        const std::size_t slash = text.find('/');
        uri.hasAuthority = true;
        splitAuthority(text.substr(0, slash), uri);
        // The path keeps its leading slash and is empty when the authority ends the text.
        text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    }
    uri.path = text;
    return uri;
}

}  // namespace

LinkUri LinkUri::parse(std::string_view text) {
    try {
        return split(text);
    } catch (const Invalid& invalid) {
        throw FormatError(std::string("Link is not a valid URI: ") + invalid.reason);
    }
}

std::optional<LinkUri> LinkUri::tryParse(std::string_view text) {
    try {
        return split(text);
    } catch (const Invalid&) {
        return std::nullopt;
    }
}

// The result must not outlive this object or a change of its query.
std::vector<std::pair<std::string, std::string_view>> LinkUri::queryParameters() const {
    std::vector<std::pair<std::string, std::string_view>> parameters;
    if (!query) {
        return parameters;
    }
    PairIndex<std::vector<std::pair<std::string, std::string_view>>> index;
    std::string_view rest = *query;
    while (true) {
        const std::size_t amp = rest.find('&');
        const std::string_view element = rest.substr(0, amp);
        const std::size_t equals = element.find('=');
        // Empty elements and those without a name are skipped: "a&&=x" gives only "a". Without
        // "=", equals is npos and the whole element is the name.
        if (!element.empty() && equals != 0) {
            // Decoded before the look-up, so "a%62" and "ab" are one name.
            std::string name = decodeQueryValue(element.substr(0, equals));
            const std::string_view raw =
                equals == std::string_view::npos ? std::string_view() : element.substr(equals + 1);
            // "a=1&b=2&a=3" gives a=3, then b=2. The index is told of each append so that a later
            // duplicate finds its entry.
            if (auto* known = index.find(parameters, name)) {
                known->second = raw;
            } else {
                parameters.emplace_back(std::move(name), raw);
                index.appended(parameters);
            }
        }
        if (amp == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(amp + 1);
    }
    return parameters;
}

std::string LinkUri::decodeQueryValue(std::string_view raw, bool plusAsSpace) {
    std::optional<std::string> decoded = LinkText::percentDecode(raw, plusAsSpace);
    if (!decoded) {
        throw FormatError("Link query is not valid percent-encoded UTF-8");
    }
    return std::move(*decoded);
}

std::string LinkUri::decodedFragment() const {
    if (!fragment) {
        return std::string();
    }
    // A "+" stays a plus here, unlike in decodeQueryValue by default.
    std::optional<std::string> decoded = LinkText::percentDecode(*fragment);
    if (!decoded) {
        throw FormatError("Link fragment is not valid percent-encoded UTF-8");
    }
    return std::move(*decoded);
}
