#pragma once

#include <QWidget>

// A country's flag fitted into a 40 by 40 square; the picture is a resource path as
// Utils::getCountryImage and Vpn::countryIcon give it. Only the fitted picture is kept: a flag
// file is 320 by 240, and a list of them would hold megabytes it never shows.
class CountryIcon final : public QWidget {
    Q_OBJECT

public:
    explicit CountryIcon(const QString& image, QWidget* parent = nullptr);

    QString image() const { return m_image; }
    void setImage(const QString& image);

    QSize sizeHint() const override { return {40, 40}; }

    // The picture scaled to fit `box` (keeping its shape) for a screen of `pixelRatio`; null
    // when the file cannot be read.
    static QPixmap fitted(const QString& image, QSize box, qreal pixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_image;
    QPixmap m_pixmap;  // fitted to m_fittedTo, the size it was last drawn at
    QSize m_fittedTo;
};
