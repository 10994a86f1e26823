/*
 * Keeps an image path and its loaded pixmap together and draws the pixmap centred; an image that
 * does not load leaves the widget blank.
 */
#include "core/view/components/country_icon.h"

#include <QPainter>

CountryIcon::CountryIcon(const QString& image, QWidget* parent) : QWidget(parent) {
    setFixedSize(40, 40);
    setImage(image);
}

void CountryIcon::setImage(const QString& image) {
    m_image = image;
    m_pixmap = QPixmap(image);
    update();
}

void CountryIcon::paintEvent(QPaintEvent*) {
    if (m_pixmap.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 64 by 32 picture becomes 40 by 20 and is drawn from y = (40 - 20) / 2 = 10.
    const QSize fitted = m_pixmap.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    painter.drawPixmap(target, m_pixmap);
}
