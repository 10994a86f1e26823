/*
 * Wraps, fits and paints the texts of a server row. The fit step wraps all texts under line limits
 * and, while the sum of the line heights is too tall, lowers one limit and wraps again. Drawing
 * then uses the stored lines as they are, so it needs the same width and base font that the fit
 * was made with.
 */
#include "feature/home/servers/ui/server_row_lines.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include "view/theme/custom_typography.h"

namespace {

int rowLineHeight(const TextStyle& style) {
    // Rounded up to whole pixels, so 15.2 gives 16 and a line never gets less than its style asks
    // for.
    return static_cast<int>(std::ceil(style.lineHeightPixels()));
}

QTextOption rowTextOption(Qt::LayoutDirection direction, QTextOption::WrapMode wrap) {
    QTextOption option;
    option.setWrapMode(wrap);
    option.setTextDirection(direction);
    // A layout takes its alignment as seen, whatever the direction.
    option.setAlignment(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    return option;
}

// The text in at most `maxLines` lines of `width`, broken between words where it can.
QStringList wrappedRowText(const QString& text, const QFont& font, int width, int maxLines,
                           Qt::LayoutDirection direction) {
    QTextLayout layout(text, font);
    layout.setTextOption(rowTextOption(direction, QTextOption::WrapAtWordBoundaryOrAnywhere));
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last line allowed takes all the text that is left, not just what the layout put on
        // it, so the ellipsis shows that more follows. With a limit of 2 the first line is stored
        // as broken, then 1 + 1 == 2 and the rest is elided. The limit has to be at least 1: a 0
        // would never match and so would not limit anything.
        if (static_cast<int>(lines.size()) + 1 == maxLines) {
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()).trimmed(),
                                                   Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // A text that gave no line still counts as one empty line, so its place in the row is kept.
    return lines.isEmpty() ? QStringList{QString()} : lines;
}

// One text's lines as one paragraph, each line centred in its height.
void drawRowText(QPainter& painter, const QStringList& lines, const QFont& font, QPointF topLeft,
                 int width, int lineHeight, Qt::LayoutDirection direction) {
    // The stored lines are joined by separators and laid out without wrapping, so the breaks stay
    // where the fit put them.
    QTextLayout layout(lines.join(QChar::LineSeparator), font);
    layout.setTextOption(rowTextOption(direction, QTextOption::NoWrap));
    layout.beginLayout();
    int y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
        y += lineHeight;
    }
    layout.endLayout();
    layout.draw(&painter, topLeft);
}

}  // namespace

ServerRowLines ServerRowLines::fit(const ServerItemTexts& texts, const QFont& base, int width,
                                   int height, Qt::LayoutDirection direction) {
    const QFont titleFont = CustomTypography::h16b().font(base);
    const QFont lineFont = CustomTypography::h12r().font(base);
    int titleLines = ServerItemTexts::titleLines;
    // Working limits in the order of the subtitle texts; 0 means that the text is left out.
    std::vector<int> allowed;
    for (const ServerItemTexts::Line& line : texts.subtitle) {
        allowed.push_back(line.maxLines);
    }
    for (;;) {
        ServerRowLines fitted;
        fitted.title = wrappedRowText(texts.title, titleFont, width, titleLines, direction);
        for (std::size_t i = 0; i < texts.subtitle.size(); ++i) {
            if (allowed[i] > 0) {
                fitted.below.push_back(
                    wrappedRowText(texts.subtitle[i].text, lineFont, width, allowed[i], direction));
            }
        }
        if (fitted.height() <= height) {
            return fitted;
        }
        const auto longest = std::max_element(allowed.begin(), allowed.end());
        // Each pass gives up one thing, so the loop ends. Take full texts with limits of 2 for the
        // title and 2 and 1 below, in a height of 60: 40 + 48 = 88 is too tall, a title of one
        // line gives 68, and lowering the longest limit to 1 gives 20 + 32 = 52, which fits. After
        // that whole texts go, the last one first.
        if (fitted.title.size() > 1) {
            titleLines = 1;
        } else if (longest != allowed.end() && *longest > 1) {
            --*longest;
        } else if (const auto last = std::find_if(allowed.rbegin(), allowed.rend(),
                                                  [](int lines) { return lines > 0; });
                   last != allowed.rend()) {
            *last = 0;
        } else {
            // One title line is the least there is; it is returned even when it is taller than the
            // row.
            return fitted;
        }
    }
}

int ServerRowLines::height() const {
    int lines = 0;
    for (const QStringList& text : below) {
        lines += static_cast<int>(text.size());
    }
    return static_cast<int>(title.size()) * rowLineHeight(CustomTypography::h16b()) +
           lines * rowLineHeight(CustomTypography::h12r());
}

void ServerRowLines::draw(QPainter& painter, QPoint topLeft, int width, const QFont& base,
                          QRgb titleColour, QRgb lineColour, Qt::LayoutDirection direction) const {
    painter.save();
    QPointF at = topLeft;
    const int titleHeight = rowLineHeight(CustomTypography::h16b());
    painter.setPen(QColor::fromRgba(titleColour));
    drawRowText(painter, title, CustomTypography::h16b().font(base), at, width, titleHeight,
                direction);
    // Moves down by the same heights that height() adds up, so the block drawn is as tall as the
    // one measured.
    at.ry() += static_cast<qreal>(title.size()) * titleHeight;
    const int lineHeight = rowLineHeight(CustomTypography::h12r());
    painter.setPen(QColor::fromRgba(lineColour));
    for (const QStringList& text : below) {
        drawRowText(painter, text, CustomTypography::h12r().font(base), at, width, lineHeight,
                    direction);
        at.ry() += static_cast<qreal>(text.size()) * lineHeight;
    }
    painter.restore();
}
