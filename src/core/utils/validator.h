#pragma once

#include <string>
#include <string_view>
#include <vector>

// Recognises addresses, domains, URLs, base64 and links in free text. Every test is "contains":
// it holds when a matching part stands anywhere in the text, except `isBase64`, which looks at the
// whole text. None of them throws.
class Validator final {
public:
    Validator() = delete;

    // A dotted IPv4 address (four numbers 0 to 255) that is not part of a longer run of digits and
    // dots: "999.1.1.1" and "1.2.3.4.5" hold none, "at 10.0.0.1." and "1.2.3.4:80" hold one.
    static bool isIPAddress(std::string_view text);
    // A whole, valid IPv6 address, compressed forms included ("fe80::1"); a run of colons and hex
    // digits that is no valid address (a time such as 12:34:56) holds none.
    static bool isIPV6Address(std::string_view text);
    // A run of letters, digits, dots and hyphens ending in a dot and two or more letters.
    static bool isDomain(std::string_view text);
    // An http, https or ftp URL whose host ends in a dot and two or more letters.
    static bool isValidURL(std::string_view text);
    // The whole text is padded base64 of the standard alphabet (the empty text is).
    static bool isBase64(std::string_view text);

    // Every line that begins with a link prefix, "http://" or "https://", whole and without its
    // line break, in text order. Lines end at "\n", "\r\n", "\r", U+2028 and U+2029.
    static std::vector<std::string> extractUrls(std::string_view text);
    // The first URL of the text as isValidURL finds it, or "".
    static std::string extractValidURL(std::string_view text);
    // The first domain of the text, or "".
    static std::string extractDomain(std::string_view text);
    // The first IPv4 address of the text; when there is none the first IPv6 address; else "".
    static std::string extractIP(std::string_view text);
};
