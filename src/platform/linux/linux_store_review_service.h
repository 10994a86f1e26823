#pragma once

#include <QUrl>

#include "core/services/store_review_service.h"

// Linux has no application store of ours: rating opens the maker's page in the browser.
class LinuxStoreReviewService final : public StoreReviewService {
public:
    explicit LinuxStoreReviewService(QUrl makerPage) : m_makerPage(std::move(makerPage)) {}

    bool openStoreListing() override;

private:
    QUrl m_makerPage;
};
