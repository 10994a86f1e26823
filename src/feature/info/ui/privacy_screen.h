#pragma once

#include <vector>

#include <QWidget>

#include "view/router/route.h"

class ProviderContainer;
class ScreenAppBar;
class TextLabel;

// The privacy policy: the introduction, the effective date and seven headed paragraphs.
class PrivacyScreen final : public QWidget {
    Q_OBJECT

public:
    static constexpr auto location = "/privacy";
    static Route getRoute(ProviderContainer& container);

    explicit PrivacyScreen(QWidget* parent = nullptr);

Q_SIGNALS:
    void backClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showTexts();

    ScreenAppBar* m_bar;
    std::vector<TextLabel*> m_blocks;
};
