/*
 * Runs an angle from 0 to 360 degrees every 1.2 seconds while the widget is visible; each new
 * value asks for a repaint, which reads the angle back.
 */
#include "view/widgets/progress_indicator.h"

#include <QPainter>

#include "view/theme/app_colors.h"

ProgressIndicator::ProgressIndicator(int diameter, QWidget* parent)
    : QWidget(parent), m_diameter(diameter) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(1200);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ProgressIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_turn.start();
}

void ProgressIndicator::hideEvent(QHideEvent* event) {
    m_turn.stop();
    QWidget::hideEvent(event);
}

void ProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = qMax(2.0, m_diameter / 9.0);
    // Half the stroke falls outside the circle, so the circle is one stroke smaller: 36 pixels
    // with a stroke of 4 give 32.
    const qreal side = qMin(width(), height()) - stroke;
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    painter.setPen(QPen(QColor::fromRgba(AppColors::accent), stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles counter-clockwise in sixteenths of a degree; the minus makes the arc
    // turn clockwise.
    const int start = -qRound(m_turn.currentValue().toReal() * 16);
    painter.drawArc(circle, start, 270 * 16);
}
