#pragma once

#include <string>

#include <QByteArray>

// A reply whose status the request accepted, with its whole body.
struct HttpResponse {
    int status = 0;
    QByteArray contentType;
    QByteArray body;

    // The body as UTF-8 text, malformed sequences replaced by U+FFFD.
    std::string text() const;
    // The body as UTF-8 text; FormatError when it is no valid UTF-8.
    std::string strictText() const;
};
