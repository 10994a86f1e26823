/*
 * Appends each tracked event to a list as a pair of category and action, in call order and with
 * duplicates kept, so a test can compare the whole sequence.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/services/analytics_repository.h"

// Keeps the events it is given.
class FakeAnalyticsRepository final : public AnalyticsRepository {
public:
    void trackEvent(std::string category, std::string action) override {
        m_events.emplace_back(std::move(category), std::move(action));
    }
    const std::vector<std::pair<std::string, std::string>>& events() const { return m_events; }

private:
    std::vector<std::pair<std::string, std::string>> m_events;
};
