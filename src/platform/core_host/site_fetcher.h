#pragma once

#include <chrono>

#include <qcoro/qcorotask.h>
#include <QUrl>

class QNetworkAccessManager;

// Asks one check site whether it answers, through the manager's proxy (a check core's inbound) or
// directly. Only the answer counts, not what it holds: the request ends at the site's head (a
// status of any kind, an error status and a redirect too), so the body is never read, Qt holds at
// most ReplyFlow's buffer of it meanwhile, and the connection closes with the request. A site
// that sends a huge or endless body is answered as soon as its head has come.
namespace SiteFetcher {

// False when no status arrived within the time-out, the request failed, or the manager went.
QCoro::Task<bool> answers(QNetworkAccessManager& manager, QUrl url,
                          std::chrono::milliseconds timeout);

}  // namespace SiteFetcher
