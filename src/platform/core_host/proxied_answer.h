#pragma once

class QNetworkReply;

// Whether a request sent through a proxy core got the server's answer: a status arrived and the
// transfer ended without a network failure. An error status (404, 500) is an answer too; the proxy
// carried it.
namespace ProxiedAnswer {

bool isAnswer(const QNetworkReply& reply);

}  // namespace ProxiedAnswer
