/*
 * Turns page views and events into GET requests on one endpoint. Both track methods build a short
 * parameter list and await send(), which puts the fixed parameters in front, encodes the query and
 * awaits the request.
 */
#include "core/services/analytics_tracker.h"

AnalyticsTracker::AnalyticsTracker(Options options) : m_options(std::move(options)) {
    QString host = m_options.host;
    while (host.endsWith(QLatin1Char('/'))) {
        host.chop(1);
    }
    m_endpoint = QUrl(host + QString::fromLatin1(endpointPath));
}

QCoro::Task<void> AnalyticsTracker::trackPageView(QString action, QString path) const {
    auto sending =
        send({{"action_name", action}, {"url", m_options.contentBase + QLatin1Char('/') + path}});
    co_await sending;
}

QCoro::Task<void> AnalyticsTracker::trackEvent(QString category, QString action) const {
    auto sending = send({{"e_c", category}, {"e_a", action}});
    co_await sending;
}

QCoro::Task<void> AnalyticsTracker::send(Parameters record) const {
    Parameters parameters{
        {"idsite", m_options.siteId},
        {"rec", QStringLiteral("1")},
        {"apiv", QStringLiteral("1")},
        // An empty 204 answer instead of a tracking image.
        {"send_image", QStringLiteral("0")},
    };
    parameters.insert(parameters.end(), record.begin(), record.end());
    QByteArray query;
    for (const auto& [key, value] : parameters) {
        if (!query.isEmpty()) {
            query += '&';
        }
        // Only values are encoded, so "a&b" travels as "a%26b" and cannot split the query; keys
        // must already be plain query text.
        query += QByteArray(key) + '=' + QUrl::toPercentEncoding(value);
    }
    QUrl url = m_endpoint;
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    auto request = m_client.get(url, m_options.request);
    co_await request;
}
