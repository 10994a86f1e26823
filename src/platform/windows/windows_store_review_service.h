#pragma once

#include <QString>

#include "core/services/store_review_service.h"

// Windows opens the review page of the application's listing in the Microsoft Store, through the
// store's own link scheme.
class WindowsStoreReviewService final : public StoreReviewService {
public:
    explicit WindowsStoreReviewService(QString productId) : m_productId(std::move(productId)) {}

    bool openStoreListing() override;

private:
    QString m_productId;
};
