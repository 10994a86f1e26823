/*
 * Fetches with the default options except the body cap, lowered from 16 MiB to 2 MiB, and hands
 * back only the body.
 */
#include "core/network/picture_download.h"

#include <QUrl>

#include "core/network/http_client.h"

namespace PictureDownload {

QCoro::Task<QByteArray> fetch(QString url) {
    HttpRequestOptions options;
    options.maxBodyBytes = maxBytes;
    const HttpClient client;
    QCoro::Task<HttpResponse> request = client.get(QUrl(url), options);
    const HttpResponse response = co_await std::move(request);
    co_return response.body;
}

}  // namespace PictureDownload
