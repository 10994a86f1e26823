#pragma once

#include <cstdint>

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>

// The bytes of a picture that a screen shows from the web (an avatar, a message's picture), over
// HttpClient with its time-outs and a body cap that fits a picture. Fails with the request's
// HttpError, also for an address that is not http or https.
namespace PictureDownload {

inline constexpr std::int64_t maxBytes = 2 * 1024 * 1024;

QCoro::Task<QByteArray> fetch(QString url);

}  // namespace PictureDownload
