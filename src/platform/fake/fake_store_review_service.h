#pragma once

#include <functional>

#include "core/services/store_review_service.h"

// Counts the listings it is asked to open; answers `opens`.
class FakeStoreReviewService final : public StoreReviewService {
public:
    bool openStoreListing() override {
        ++m_openings;
        if (onOpen) {
            onOpen();
        }
        return opens;
    }

    int openings() const { return m_openings; }

    bool opens = true;
    // Runs inside openStoreListing(), so that a test can see what was stored by then.
    std::function<void()> onOpen;

private:
    int m_openings = 0;
};
