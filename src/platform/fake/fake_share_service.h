/*
 * Copies the text and subject of each share request into a list, in call order, so a test can
 * check what was handed over.
 */
#pragma once

#include <vector>

#include <QString>

#include "core/services/share_service.h"

// Keeps every text handed to it.
class FakeShareService final : public ShareService {
public:
    struct Shared {
        QString text;
        QString subject;
    };

    void share(const QString& text, const QString& subject) override {
        m_shared.push_back({text, subject});
    }

    const std::vector<Shared>& shared() const { return m_shared; }

private:
    std::vector<Shared> m_shared;
};
