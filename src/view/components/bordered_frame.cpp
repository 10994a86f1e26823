/*
 * Strokes a rounded outline just inside an area and gives the painter back in its former state.
 */
#include "view/components/bordered_frame.h"

#include <QPainter>

#include "view/theme/app_colors.h"

namespace BorderedFrame {

void paint(QPainter& painter, const QRectF& area) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(AppColors::outline), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inward, the 1-pixel line covers whole pixels: at an edge of 0 it runs from 0 to
    // 1.
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

}  // namespace BorderedFrame
