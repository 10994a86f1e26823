#pragma once

#include <utility>
#include <vector>

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "core/network/http_client.h"

// A client of the web-analytics tracking endpoint ("/matomo.php" on the analytics host): every
// record is one GET of the endpoint whose query carries the site id and the record. A page view
// names its action and the page's address (the content base and the page's path); an event its
// category and action. No visitor or device identifier is sent. A failed request throws the
// HttpError of HttpClient.
class AnalyticsTracker final {
public:
    static constexpr const char* endpointPath = "/matomo.php";

    struct Options {
        // Scheme and host of the analytics service.
        QString host;
        QString siteId;
        // The address under which the application's pages are counted.
        QString contentBase;
        HttpRequestOptions request;
    };

    explicit AnalyticsTracker(Options options);
    Q_DISABLE_COPY_MOVE(AnalyticsTracker)

    QCoro::Task<void> trackPageView(QString action, QString path) const;
    QCoro::Task<void> trackEvent(QString category, QString action) const;

private:
    using Parameters = std::vector<std::pair<const char*, QString>>;

    QCoro::Task<void> send(Parameters record) const;

    Options m_options;
    QUrl m_endpoint;
    HttpClient m_client;
};
