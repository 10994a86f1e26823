#pragma once

#include <optional>
#include <utility>

#include "core/deeplink/app_links.h"

// Links for tests: the start link is given at construction, later links with deliver(), a later
// launch's wish to see the window with requestActivation().
class FakeAppLinks final : public AppLinks {
    Q_OBJECT

public:
    explicit FakeAppLinks(std::optional<QString> initialLink = std::nullopt)
        : m_initialLink(std::move(initialLink)) {}

    std::optional<QString> takeInitialLink() override {
        ++initialLinkReads;
        return std::exchange(m_initialLink, std::nullopt);
    }
    void deliver(const QString& link) { Q_EMIT linkReceived(link); }
    void requestActivation() { Q_EMIT activationRequested(); }

    int initialLinkReads = 0;

private:
    std::optional<QString> m_initialLink;
};
