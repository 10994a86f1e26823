/*
 * Converts the body bytes to a string, either replacing malformed UTF-8 or letting requireUtf8
 * reject it before anything is returned.
 */
#include "core/network/http_response.h"

#include "core/utils/utf8.h"

std::string HttpResponse::text() const {
    return toValidUtf8(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
}

std::string HttpResponse::strictText() const {
    std::string bytes(body.constData(), static_cast<std::size_t>(body.size()));
    requireUtf8(bytes, "the reply body");
    return bytes;
}
