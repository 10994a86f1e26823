#pragma once

#include <vector>

#include "core/services/url_opener.h"

// Records the addresses it is asked to open and opens nothing.
class FakeUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override {
        m_opened.push_back(url);
        return m_answer;
    }

    const std::vector<QUrl>& opened() const { return m_opened; }
    void setAnswer(bool answer) { m_answer = answer; }

private:
    std::vector<QUrl> m_opened;
    bool m_answer = true;
};
