#pragma once

// The shapes in which tools and servers write a list of links as base64, and bodies that are no
// such list; shared by the import's tests of pastes, list addresses and subscription refreshes.

#include <string>
#include <vector>

#include "base/text/base64.h"
#include "feature/add_server/import_test_bed.h"

// A list whose base64 has padding and a "/" (which the URL-safe alphabet writes "_"), so that the
// shapes without them differ from the plain one; the tests check that it still does.
inline std::string base64ShapesList(int count = 3) {
    return vlessLinks(count, "\n", 20);
}

struct Base64Shape {
    const char* name;
    std::string text;
};

inline std::string base64Wrapped(const std::string& text, const std::string& lineEnd) {
    std::string wrapped;
    for (std::size_t at = 0; at < text.size(); at += 76) {
        wrapped += text.substr(at, 76) + lineEnd;
    }
    return wrapped;
}

inline std::string base64Unpadded(std::string text) {
    while (!text.empty() && text.back() == '=') {
        text.pop_back();
    }
    return text;
}

inline std::vector<Base64Shape> base64Shapes(const std::string& list) {
    const std::string plain = Base64::encode(list);
    std::string urlSafe = base64Unpadded(plain);
    for (char& c : urlSafe) {
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    }
    std::string spaced = "\n\n  \t";
    // Pieces of 19 digits: a blank after every other one, else a line end or an empty line.
    const char* const gaps[] = {" ", "\n", " ", "\r\n\r\n"};
    for (std::size_t at = 0, piece = 0; at < plain.size(); at += 19, ++piece) {
        spaced += plain.substr(at, 19) + gaps[piece % 4];
    }
    spaced += "   \n\n";
    return {
        {"one line", plain},
        {"wrapped at 76 with LF", base64Wrapped(plain, "\n")},
        {"wrapped at 76 with CRLF", base64Wrapped(plain, "\r\n")},
        {"no padding", base64Unpadded(plain)},
        {"URL-safe without padding", urlSafe},
        {"URL-safe wrapped at 76", base64Wrapped(urlSafe, "\n")},
        {"blank lines and spaces around and inside", spaced},
    };
}

// Bodies that a server may send which hold no server: the address gave none.
inline std::vector<Base64Shape> bodiesWithoutLinks() {
    return {
        {"empty", ""},
        {"white space only", " \r\n\t\n"},
        {"a web page", "<!DOCTYPE html><html><body>Not found</body></html>"},
        {"plain words", "no links here"},
        {"base64 of words", base64Wrapped(Base64::encode(std::string(100, 'w')), "\n")},
        {"JSON", R"({"servers": []})"},
    };
}
