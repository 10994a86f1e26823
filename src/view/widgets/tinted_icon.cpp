/*
 * Renders the icon once for each button state and floods each rendering with that state's colour,
 * keeping its shape.
 */
#include "view/widgets/tinted_icon.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap tinted(const QIcon& source, QSize size, QColor colour) {
    QPixmap pixmap = source.pixmap(size);
    QPainter painter(&pixmap);
    // SourceIn keeps the pixmap's alpha and replaces its colour, so soft edges stay soft.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    return pixmap;
}

}  // namespace

QIcon tintedIcon(const QIcon& source, QSize size, QColor off, QColor on) {
    if (source.isNull()) {
        return {};
    }
    QIcon icon;
    icon.addPixmap(tinted(source, size, off), QIcon::Normal, QIcon::Off);
    icon.addPixmap(tinted(source, size, on), QIcon::Normal, QIcon::On);
    return icon;
}
