/*
 * Judges a finished or failed reply by its status and by the range its error code falls in.
 */
#include "platform/core_host/proxied_answer.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace ProxiedAnswer {

bool isAnswer(const QNetworkReply& reply) {
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        return false;
    }
    const int error = reply.error();
    // Qt groups its error codes in ranges: a 404 falls in the content errors, a 500 in the server
    // errors, while a refused proxy connection lies outside both.
    const bool contentError =
        error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError;
    const bool serverError =
        error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError;
    return error == QNetworkReply::NoError || contentError || serverError;
}

}  // namespace ProxiedAnswer
