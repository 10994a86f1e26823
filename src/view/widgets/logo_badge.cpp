/*
 * Paints a translucent white disc into a transparent pixmap and the SVG logo over it.
 */
#include "view/widgets/logo_badge.h"

#include <QPainter>
#include <QSvgRenderer>

QPixmap logoBadge(int diameter, int inset) {
    QPixmap pixmap(diameter, diameter);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xFF, 0xFF, 0xFF, 0x20));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(pixmap.rect());
    QSvgRenderer renderer(QStringLiteral(":/assets/skarnelio_logo.svg"));
    // A diameter of 40 with an inset of 8 leaves the logo a square of 24.
    renderer.render(&painter, QRectF(inset, inset, diameter - 2 * inset, diameter - 2 * inset));
    return pixmap;
}
