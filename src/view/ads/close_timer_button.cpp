/*
 * Runs the countdown of the house ad's close button. The constructor sets the look, shows the
 * first number and starts a coroutine, which sleeps a second at a time and reports each tick. A
 * tick raises the elapsed count and redraws the face. That count alone decides both what the
 * button shows and whether a press goes out as closeClicked.
 */
#include "view/ads/close_timer_button.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "base/async/spawn_guarded.h"
#include "l10n/display_format.h"
#include "l10n/view/interface_language.h"
#include "view/theme/app_colors.h"

namespace {

constexpr int diameter = 40;
constexpr int iconSide = diameter / 2;

// A white cross drawn here rather than taken from the icon theme: the desktop's close icon is
// small and grey, and a desktop may have none.
QIcon closeIcon() {
    // Twice the pixels for the same logical size keep the cross sharp on dense screens: 20 logical
    // pixels make a 40-pixel pixmap. The ratio is set before the painter opens, so the drawing
    // below works in 0 to 20.
    constexpr qreal scale = 2;
    QPixmap pixmap(QSize(iconSide, iconSide) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(AppColors::text), 2.5, Qt::SolidLine, Qt::RoundCap));
    constexpr qreal inset = 3;
    constexpr qreal far = iconSide - inset;
    painter.drawLine(QPointF(inset, inset), QPointF(far, far));
    painter.drawLine(QPointF(far, inset), QPointF(inset, far));
    return QIcon(pixmap);
}

}  // namespace

CloseTimerButton::CloseTimerButton(Clock& clock, QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("closeTimerButton"));
    setFixedSize(diameter, diameter);
    setProperty("textStyle", QStringLiteral("h16b"));
    // The theme's buttons are at least 48 high, which would make this one an oval.
    setStyleSheet(QStringLiteral("#closeTimerButton { border-radius: %1px; padding: 0px;"
                                 " min-height: 0px; min-width: 0px; }")
                      .arg(diameter / 2));
    setIconSize(QSize(iconSide, iconSide));
    connect(this, &QPushButton::clicked, this, &CloseTimerButton::onClicked);
    showState();
    spawnGuarded(count(this, clock));
}

// Holds a guarded pointer instead of `this`, since the button may be destroyed during a sleep; a
// false result ends the loop before the pointer is used. The clock is held by reference and has to
// outlive the coroutine.
QCoro::Task<void> CloseTimerButton::count(QPointer<CloseTimerButton> button, Clock& clock) {
    while (button && !button->canClose()) {
        auto tick = clock.sleepFor(std::chrono::seconds(1), button.data());
        const bool alive = co_await tick;
        if (!alive) {
            co_return;
        }
        button->onTick();
    }
}

void CloseTimerButton::onTick() {
    // After 14 ticks the text is 15 - 14 = 1; the 15th makes canClose() true, which swaps the
    // number for the cross and ends the loop in count().
    ++m_elapsed;
    showState();
}

void CloseTimerButton::showState() {
    if (canClose()) {
        setText({});
        setIcon(closeIcon());
        setCursor(Qt::PointingHandCursor);
    } else {
        setText(InterfaceLanguage::format().number(waitSeconds - m_elapsed));
    }
}

void CloseTimerButton::onClicked() {
    if (canClose()) {
        Q_EMIT closeClicked();
    }
}
