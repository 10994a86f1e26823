#pragma once

#include <QWidget>

// A country's flag fitted into a 40 by 40 square; the picture is a resource path as
// Utils::getCountryImage and Vpn::countryIcon give it.
class CountryIcon final : public QWidget {
    Q_OBJECT

public:
    explicit CountryIcon(const QString& image, QWidget* parent = nullptr);

    QString image() const { return m_image; }
    void setImage(const QString& image);

    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_image;
    QPixmap m_pixmap;
};
