#pragma once

#include <memory>

#include <QWidget>

#include "base/async/clock.h"
#include "core/app/maker_links.h"
#include "core/navigation/global_key.h"
#include "core/navigation/navigation.h"
#include "view/router/back_guard.h"
#include "view/router/route.h"

class AnalyticsRepository;
class CloseTimerButton;
class ProviderContainer;
class SelfAdView;

// The full-page house ad ("/ads-screen"): the ad's content fills the page and the close button
// sits in the top right corner. The page refuses the back action and Esc; only its close button,
// once its countdown has run out, closes it. After its first frame it records the analytics event
// ("AdsScreen", "page").
class AdsScreen final : public QWidget, public BackGuard {
    Q_OBJECT

public:
    struct Context {
        std::shared_ptr<AnalyticsRepository> analytics;
        // The navigator the page closes itself on.
        std::shared_ptr<GlobalKey<Navigation>> navigator;
        MakerLinks links;
        Clock* clock = &Clock::system();
    };

    static constexpr int closeButtonInset = 16;

    // The route "/ads-screen" over the services of the container, read when the page is made.
    static Route getRoute(ProviderContainer& container);

    explicit AdsScreen(Context context, QWidget* parent = nullptr);

    QCoro::Task<bool> mayPop() override;

    CloseTimerButton* closeButton() const { return m_closeButton; }
    SelfAdView* content() const { return m_content; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onFirstFrame();
    void onCloseClicked();
    void placeCloseButton();

    Context m_context;
    SelfAdView* m_content;
    CloseTimerButton* m_closeButton;
    bool m_shown = false;
};
