#pragma once

#include <optional>
#include <string>
#include <utility>

#include <QByteArray>

#include "base/errors/errors.h"

// A request to the account service that failed: an HttpError that also keeps the body of a reply
// with a status outside 200-299, whose "msg" the forms show.
class AuthRequestError final : public HttpError {
public:
    AuthRequestError(const HttpError& error, std::optional<QByteArray> replyBody)
        : HttpError(error), m_replyBody(std::move(replyBody)) {}

    const std::optional<QByteArray>& replyBody() const { return m_replyBody; }

private:
    std::optional<QByteArray> m_replyBody;
};
