/*
 * Paints the name with a moving gradient as its pen, or in one colour while the sweep rests. A
 * timer merely asks for repaints while the widget is visible; each paint works out the position
 * afresh from the clock and the start time taken at construction, so hiding the title does not
 * restart the cycle.
 */
#include "feature/info/ui/color_sweep_title.h"

#include <QLinearGradient>
#include <QPainter>

#include "feature/info/color_sweep.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"

ColorSweepTitle::ColorSweepTitle(const QString& text, Clock& clock, QWidget* parent)
    : QWidget(parent), m_text(text), m_clock(clock), m_start(clock.now()) {
    m_frames.setInterval(33);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// Nine characters take 1800 ms to cross, and with the 1000 ms rest the cycle is 2800 ms; 900 ms
// in, the position is 0.5.
std::optional<double> ColorSweepTitle::sweepPosition() const {
    return colorSweepPosition(
        std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now() - m_start),
        static_cast<int>(m_text.size()));
}

QFont ColorSweepTitle::titleFont() const {
    return CustomTypography::logoType().font(font());
}

QSize ColorSweepTitle::sizeHint() const {
    const QFontMetrics metrics(titleFont());
    return {metrics.horizontalAdvance(m_text) + 8, metrics.height() + 8};
}

void ColorSweepTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(titleFont());
    const QFontMetrics metrics(painter.font());
    const int width = metrics.horizontalAdvance(m_text);
    const QRect area((this->width() - width) / 2, 0, width, height());
    const QColor white = QColor::fromRgba(AppColors::text);
    if (const auto position = sweepPosition()) {
        // A band as wide as 60 % of the name, entering at its start and leaving at its end.
        const double band = 0.6 * width;
        // For a name 100 wide the band is 60, and its centre runs from -30 to 130 relative to the
        // name. At both limits the band lies just outside, so the change to and from the rest
        // shows no jump.
        const double centre = area.left() - band / 2 + *position * (width + band);
        QLinearGradient gradient(centre - band / 2, 0, centre + band / 2, 0);
        gradient.setColorAt(0, white);
        gradient.setColorAt(0.35, QColor::fromRgba(AppColors::accent));
        gradient.setColorAt(0.65, QColor::fromRgba(AppColors::secondAccent));
        // Beyond its ends a gradient continues with its end colours, so the letters outside the
        // band keep the resting colour.
        gradient.setColorAt(1, white);
        painter.setPen(QPen(QBrush(gradient), 1));
    } else {
        painter.setPen(white);
    }
    painter.drawText(area, Qt::AlignCenter, m_text);
}

void ColorSweepTitle::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_frames.start();
}

void ColorSweepTitle::hideEvent(QHideEvent* event) {
    m_frames.stop();
    QWidget::hideEvent(event);
}
