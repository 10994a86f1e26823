/*
 * Puts the product id into a review link and gives back whether the system's link handler accepted
 * it.
 */
#include "platform/windows/windows_store_review_service.h"

#include <QDesktopServices>
#include <QUrl>
#include <QUrlQuery>

bool WindowsStoreReviewService::openStoreListing() {
    QUrl review(QStringLiteral("ms-windows-store://review/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ProductId"), m_productId);
    review.setQuery(query);
    return QDesktopServices::openUrl(review);
}
