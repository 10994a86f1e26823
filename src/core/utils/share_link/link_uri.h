#pragma once

// The parts of a share link as RFC 3986 splits a URI. Our own splitter rather than QUrl: QUrl
// lower-cases and normalises hosts, and some links carry base64 text in the host. Components stay
// as written (still percent-encoded) except the port, which is canonical decimal text, and an
// IPv6 host, which loses its brackets.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct LinkUri {
    std::string scheme;  // "" for a text without scheme
    bool hasAuthority = false;
    std::string userInfo;  // "" when there is none
    std::string host;
    std::optional<std::string> port;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    // FormatError for a port that is not decimal digits (or beyond 64-bit range) and an IPv6
    // host without its closing "]".
    static LinkUri parse(std::string_view text);
    static std::optional<LinkUri> tryParse(std::string_view text);

    // The query as form data: parameters split at "&", name and value at the first "=" (a value
    // "" without one), names decoded with "+" as a space. A name that stands twice keeps its last
    // value at the place of its first. Values stay encoded, for decodeQueryValue.
    // The values are views into `query`.
    std::vector<std::pair<std::string, std::string_view>> queryParameters() const;
    // FormatError when the decoded value is no valid UTF-8.
    static std::string decodeQueryValue(std::string_view raw, bool plusAsSpace = true);
    // The fragment percent-decoded, "" when there is none; FormatError when it is no valid UTF-8.
    std::string decodedFragment() const;
};
