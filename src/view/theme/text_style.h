#pragma once

#include <optional>

#include <QFont>
#include <QRgb>
#include <QString>

#include "view/theme/app_colors.h"

// One named text style: face, size and weight, line height as a multiple of the size, and the
// letter spacing where a style sets one. Sizes are logical pixels.
struct TextStyle {
    QString family;
    qreal size = 14;
    int weight = 400;  // 100 (thin) to 900 (black)
    qreal lineHeight = 1.0;
    std::optional<qreal> letterSpacing;
    QRgb color = AppColors::text;

    TextStyle withSize(qreal nextSize) const;
    TextStyle withLineHeight(qreal nextLineHeight) const;
    TextStyle withColor(QRgb nextColor) const;

    // The height of one line of text in logical pixels.
    qreal lineHeightPixels() const { return size * lineHeight; }

    // The style's face on top of `base`, which carries the families of the language shown (its
    // script's family first): a style in one of those families keeps the list, any other family
    // goes first.
    QFont font(const QFont& base = QFont()) const;

    bool operator==(const TextStyle&) const = default;
};
