/*
 * Animates a thumb position between 0 and 1 and paints the switch from it. A toggle reaches
 * onToggled, which starts the slide in the matching direction; each step asks for a repaint, and
 * paintEvent packs position and widget state into a Look for paint(). That one is static and works
 * from its arguments alone, so it needs no widget.
 */
#include "view/widgets/switch_button.h"

#include <QPainter>

#include "view/theme/app_colors.h"

namespace {

constexpr int trackWidth = 52;
constexpr int trackHeight = 32;

}  // namespace

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_thumb.setDuration(150);
    m_thumb.setStartValue(0.0);
    m_thumb.setEndValue(1.0);
    m_thumb.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_thumb, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::toggled, this, &SwitchButton::onToggled);
}

QSize SwitchButton::sizeHint() const {
    // Leaves 4 pixels around the track for the focus ring, which lies 3 pixels out and adds half
    // of its 2-pixel pen.
    return {trackWidth + 8, trackHeight + 8};
}

bool SwitchButton::hitButton(const QPoint& position) const {
    return rect().contains(position);
}

void SwitchButton::onToggled(bool checked) {
    // From a stop, start() begins at 0 going forward and at the full duration going backward, so a
    // slide covers the whole way even when it interrupts another.
    m_thumb.stop();
    m_thumb.setDirection(checked ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    m_thumb.start();
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // At rest the checked state decides, so a change made while signals were blocked is shown too.
    const qreal progress = m_thumb.state() == QAbstractAnimation::Running
                               ? m_thumb.currentValue().toReal()
                               : (isChecked() ? 1.0 : 0.0);
    paint(painter, rect(),
          {.progress = progress,
           .checked = isChecked(),
           .enabled = isEnabled(),
           .focused = hasFocus(),
           .direction = layoutDirection()});
}

void SwitchButton::paint(QPainter& painter, const QRectF& area, const Look& look) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(QPointF(area.left() + (area.width() - trackWidth) / 2.0,
                               area.top() + (area.height() - trackHeight) / 2.0),
                       QSizeF(trackWidth, trackHeight));
    QColor trackColor =
        QColor::fromRgba(look.checked ? AppColors::secondAccent : AppColors::switchTrackOff);
    if (!look.enabled) {
        trackColor.setAlphaF(0.38f);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
    if (look.focused) {
        painter.setPen(QPen(QColor::fromRgba(AppColors::accent), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-3, -3, 3, 3), trackHeight / 2.0 + 3,
                                trackHeight / 2.0 + 3);
        // Otherwise the thumb would be outlined like the ring.
        painter.setPen(Qt::NoPen);
    }
    // The thumb grows from 16 to 24 as it slides to the end.
    const qreal diameter = 16 + 8 * look.progress;
    const qreal travel = trackWidth - trackHeight;
    // In a track starting at 0 the centre moves from 16 to 36, where the thumb's radius of 12
    // leaves 4 pixels to the end at 52.
    qreal centre = track.left() + trackHeight / 2.0 + travel * look.progress;
    if (look.direction == Qt::RightToLeft) {
        // Mirrored within the track: 16 from the left edge becomes 16 from the right.
        centre = track.right() - (centre - track.left());
    }
    painter.setBrush(QColor::fromRgba(AppColors::text));
    painter.drawEllipse(QPointF(centre, track.center().y()), diameter / 2, diameter / 2);
    painter.restore();
}
