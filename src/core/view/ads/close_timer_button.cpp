/*
 * Shows a round button that counts down in seconds and reports a click only once closing is
 * allowed. The constructor draws the first state and starts a coroutine that advances the elapsed
 * count each second, redrawing as it goes. That coroutine keeps using the clock by reference, so
 * the clock must outlive the count.
 */
#include "core/view/ads/close_timer_button.h"

#include <QIcon>
#include <QStyle>

#include "base/async/spawn_guarded.h"

namespace {

constexpr int diameter = 40;

}  // namespace

CloseTimerButton::CloseTimerButton(Clock& clock, QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("closeTimerButton"));
    setFixedSize(diameter, diameter);
    setProperty("textStyle", QStringLiteral("h16b"));
    // Half the side as radius, 20 of 40 pixels, makes the square a circle.
    setStyleSheet(
        QStringLiteral("#closeTimerButton { border-radius: %1px; padding: 0; }").arg(diameter / 2));
    setIconSize(QSize(diameter / 2, diameter / 2));
    connect(this, &QPushButton::clicked, this, &CloseTimerButton::onClicked);
    showState();
    spawnGuarded(count(this, clock));
}

// The button may be destroyed during a sleep; the QPointer then becomes null instead of dangling.
QCoro::Task<void> CloseTimerButton::count(QPointer<CloseTimerButton> button, Clock& clock) {
    while (button && !button->canClose()) {
        auto tick = clock.sleepFor(std::chrono::seconds(1), button.data());
        const bool alive = co_await tick;
        // Leaves before the button is touched again when the sleep reports false.
        if (!alive) {
            co_return;
        }
        button->onTick();
    }
}

void CloseTimerButton::onTick() {
    ++m_elapsed;
    showState();
}

void CloseTimerButton::showState() {
    if (canClose()) {
        setText({});
        setIcon(QIcon::fromTheme(QStringLiteral("window-close"),
                                 style()->standardIcon(QStyle::SP_TitleBarCloseButton)));
        setCursor(Qt::PointingHandCursor);
    } else {
        setText(QString::number(waitSeconds - m_elapsed));
    }
}

void CloseTimerButton::onClicked() {
    // The button stays enabled while counting, so early clicks arrive here and are dropped.
    if (canClose()) {
        Q_EMIT closeClicked();
    }
}
