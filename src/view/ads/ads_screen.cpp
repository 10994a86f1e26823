/*
 * Shows an advertisement as a full page that is left through a close button floating over it. The
 * route builds the screen from container values; the first show takes the keyboard focus and posts
 * one page event to analytics. Back keys are swallowed and mayPop() refuses, so the button's click
 * is what pops the navigator.
 */
#include "view/ads/ads_screen.h"

#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "base/provider/provider_container.h"
#include "core/navigation/navigation_keys.h"
#include "core/services/analytics_repository.h"
#include "core/services/desktop_advertising_repository.h"
#include "view/ads/close_timer_button.h"
#include "view/ads/self_ad_view.h"

// The builder holds the container by reference and reads it when the page is built, so the
// container must outlive the route.
Route AdsScreen::getRoute(ProviderContainer& container) {
    const QString path = QString::fromLatin1(DesktopAdvertisingRepository::adsScreenLocation);
    return Route{path, path, [&container](const std::any&) -> QWidget* {
                     return new AdsScreen(Context{
                         .analytics = container.read(analyticsRepositoryProvider),
                         .navigator = container.read(navigatorKeyProvider),
                         .links = *container.read(makerLinksProvider),
                     });
                 }};
}

AdsScreen::AdsScreen(Context context, QWidget* parent)
    : QWidget(parent),
      m_context(std::move(context)),
      m_content(new SelfAdView(m_context.links)),
      m_closeButton(new CloseTimerButton(*m_context.clock, this)) {
    setObjectName(QStringLiteral("adsScreen"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
    // The button is a child outside the layout, so it needs raising above the content and placing
    // by hand.
    m_closeButton->raise();
    connect(m_closeButton, &CloseTimerButton::closeClicked, this, &AdsScreen::onCloseClicked);
}

QCoro::Task<bool> AdsScreen::mayPop() {
    co_return false;
}

// A widget can be shown again after being hidden; m_shown keeps the focus grab and the page event
// to the first time.
void AdsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeCloseButton();
    if (!m_shown) {
        m_shown = true;
        setFocus();
        QTimer::singleShot(0, this, &AdsScreen::onFirstFrame);
    }
}

void AdsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCloseButton();
}

void AdsScreen::keyPressEvent(QKeyEvent* event) {
    // Esc and the back key would leave the page: the ad closes only through its button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back ||
        event->matches(QKeySequence::Back)) {
        // Accepting the event stops it from travelling on to the parent widgets.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AdsScreen::onFirstFrame() {
    m_context.analytics->trackEvent("AdsScreen", "page");
}

// Without a current navigator the click does nothing.
void AdsScreen::onCloseClicked() {
    if (auto* navigation = m_context.navigator->current()) {
        navigation->pop();
    }
}

// Measured from the right edge, so it must run again whenever the width changes: at width 800, a
// button 40 wide and an inset of 10 would give x = 750.
void AdsScreen::placeCloseButton() {
    m_closeButton->move(width() - closeButtonInset - m_closeButton->width(), closeButtonInset);
    m_closeButton->raise();
}
