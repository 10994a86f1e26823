/*
 * Makes changed copies of a style and turns a style into a QFont, which carries neither its line
 * height nor its colour.
 */
#include "view/theme/text_style.h"

#include <QStringList>

TextStyle TextStyle::withSize(qreal nextSize) const {
    auto next = *this;
    next.size = nextSize;
    return next;
}

TextStyle TextStyle::withLineHeight(qreal nextLineHeight) const {
    auto next = *this;
    next.lineHeight = nextLineHeight;
    return next;
}

TextStyle TextStyle::withColor(QRgb nextColor) const {
    auto next = *this;
    next.color = nextColor;
    return next;
}

QFont TextStyle::font(const QFont& base) const {
    QFont font = base;
    QStringList families = base.families();
    if (!families.contains(family)) {
        families.prepend(family);
    }
    font.setFamilies(families);
    // The pixel size is a whole number, so 13.5 becomes 14.
    font.setPixelSize(qRound(size));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(false);
    if (letterSpacing) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    } else {
        // The base may bring a spacing of its own; 100 percent puts back the normal one.
        font.setLetterSpacing(QFont::PercentageSpacing, 100);
    }
    return font;
}
