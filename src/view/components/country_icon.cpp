/*
 * Paints a flag centred in a fixed square and decodes it only when painting. setImage() drops the
 * cached picture and schedules a repaint; paintEvent() calls fitted() when the size or the
 * screen's ratio no longer matches the cache.
 */
#include "view/components/country_icon.h"

#include <QImageReader>
#include <QPainter>

CountryIcon::CountryIcon(const QString& image, QWidget* parent) : QWidget(parent) {
    setFixedSize(40, 40);
    setImage(image);
}

void CountryIcon::setImage(const QString& image) {
    m_image = image;
    m_pixmap = QPixmap();
    // An invalid size never equals size(), which forces the next paint to read the new image.
    m_fittedTo = QSize();
    update();
}

QPixmap CountryIcon::fitted(const QString& image, QSize box, qreal pixelRatio) {
    // Read and scaled outside the pixmap cache, so that nothing of the full-size picture stays.
    QImageReader reader(image);
    const QSize full = reader.size();
    if (full.isEmpty()) {
        return {};
    }
    // A 320 by 240 file in a 40 by 40 box at ratio 2 is read as 80 by 60 and shown 40 by 30.
    const QSize target = full.scaled(box * pixelRatio, Qt::KeepAspectRatio);
    reader.setScaledSize(target);
    QPixmap pixmap = QPixmap::fromImage(reader.read());
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

void CountryIcon::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    if (m_fittedTo != size() || !qFuzzyCompare(m_pixmap.devicePixelRatio(), ratio)) {
        m_pixmap = fitted(m_image, size(), ratio);
        m_fittedTo = size();
    }
    if (m_pixmap.isNull()) {
        return;
    }
    QPainter painter(this);
    const QSize shown = m_pixmap.deviceIndependentSize().toSize();
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                       shown);
    painter.drawPixmap(target, m_pixmap);
}
