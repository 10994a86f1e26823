#include "view/widgets/text_label.h"

#include <cmath>
#include <utility>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLine>

TextLabel::TextLabel(const TextStyle& style, QWidget* parent)
    : TextLabel(QString(), style, parent) {}

TextLabel::TextLabel(const QString& text, const TextStyle& style, QWidget* parent)
    : QWidget(parent),
      m_text(text),
      m_shown(DisplayText::bounded(text, shownLimits)),
      m_style(style) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(m_shown);
}

void TextLabel::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    m_shown = DisplayText::bounded(text, shownLimits);
    setAccessibleName(m_shown);
    textChanged(true);
}

void TextLabel::setTextStyle(const TextStyle& style) {
    m_style = style;
    textChanged();
}

void TextLabel::setAlignment(Qt::Alignment alignment) {
    if (alignment == m_alignment) {
        return;
    }
    m_alignment = alignment;
    textChanged();
}

void TextLabel::setMaximumLines(int lines) {
    m_maximumLines = lines;
    textChanged();
}

void TextLabel::setWordWrap(bool wrap) {
    m_wordWrap = wrap;
    textChanged();
}

QFont TextLabel::styledFont() const {
    return m_style.font(font());
}

int TextLabel::linePixels() const {
    return qCeil(m_style.lineHeightPixels());
}

TextLabel::Lines TextLabel::layOut(QTextLayout& layout, qreal width) const {
    // QTextLayout takes AlignLeading (which is AlignLeft) literally: the start of a right-to-left
    // line must be made the right edge here.
    QTextOption option(QStyle::visualAlignment(layoutDirection(), m_alignment));
    option.setTextDirection(layoutDirection());
    option.setWrapMode(m_wordWrap && width >= 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                : QTextOption::NoWrap);
    layout.setFont(styledFont());
    layout.setTextOption(option);
    // Line breaks of the text start new lines, as QLabel shows them.
    layout.setText(QString(m_shown).replace(QLatin1Char('\n'), QChar::LineSeparator));
    Lines lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        if (m_maximumLines > 0 && lines.count == m_maximumLines) {
            lines.cut = true;
            break;
        }
        if (width >= 0) {
            line.setLineWidth(width);
        }
        line.setPosition(QPointF(0, lines.count * m_style.lineHeightPixels()));
        ++lines.count;
        // A line that may not wrap and is wider than the widget ends in an ellipsis.
        if (width >= 0 && !m_wordWrap && line.naturalTextWidth() > width) {
            lines.cut = true;
            break;
        }
    }
    layout.endLayout();
    return lines;
}

QSize TextLabel::sizeHint() const {
    if (!m_measured.sizeHint) {
        m_measured.sizeHint = measuredSizeHint();
    }
    return *m_measured.sizeHint;
}

QSize TextLabel::measuredSizeHint() const {
    QTextLayout layout;
    const auto lines = layOut(layout, -1);
    const int width = qCeil(layout.boundingRect().width());
    return {width, qMax(1, lines.count) * linePixels()};
}

QSize TextLabel::minimumSizeHint() const {
    if (!m_measured.minimumSizeHint) {
        m_measured.minimumSizeHint = measuredMinimumSizeHint();
    }
    return *m_measured.minimumSizeHint;
}

QSize TextLabel::measuredMinimumSizeHint() const {
    if (m_wordWrap) {
        return {0, linePixels()};
    }
    // A line that may not wrap gives way down to its first letters and an ellipsis.
    const QFontMetrics metrics(styledFont());
    const int shortest = metrics.horizontalAdvance(m_text.left(2) + QChar(0x2026));
    return {qMin(shortest, sizeHint().width()), sizeHint().height()};
}

int TextLabel::heightForWidth(int width) const {
    // A layout asks for a width or two over and over: its own and the one of its minimum.
    for (int i = 0; i < 2; ++i) {
        if (m_measured.widths[i] == width) {
            return m_measured.heights[i];
        }
    }
    QTextLayout layout;
    const auto lines = layOut(layout, width);
    const int height = qMax(1, lines.count) * linePixels();
    m_measured.widths[1] = m_measured.widths[0];
    m_measured.heights[1] = m_measured.heights[0];
    m_measured.widths[0] = width;
    m_measured.heights[0] = height;
    return height;
}

void TextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor color = QColor::fromRgba(m_style.color);
    if (!isEnabled()) {
        color.setAlphaF(color.alphaF() * 0.38f);
    }
    painter.setPen(color);
    QTextLayout layout;
    // The line is as wide as the widget even when it may not wrap, so that the alignment (the
    // start of a right-to-left line is the right edge) has room to act.
    const auto lines = layOut(layout, width());
    const QFontMetricsF metrics(layout.font());
    const qreal lineBox = m_style.lineHeightPixels();
    for (int i = 0; i < lines.count; ++i) {
        const QTextLine line = layout.lineAt(i);
        // The line box is the style's height; the glyphs sit in its middle.
        const qreal top = i * lineBox + (lineBox - line.height()) / 2;
        if (lines.cut && i == lines.count - 1) {
            const QString rest = m_shown.mid(line.textStart());
            const QString elided = metrics.elidedText(rest.simplified(), Qt::ElideRight, width());
            const Qt::Alignment horizontal =
                QStyle::visualAlignment(layoutDirection(), m_alignment & ~Qt::AlignJustify) &
                Qt::AlignHorizontal_Mask;
            QTextLayout last(elided, layout.font());
            QTextOption option(horizontal == 0 ? Qt::AlignLeft : horizontal);
            option.setTextDirection(layoutDirection());
            option.setWrapMode(QTextOption::NoWrap);
            last.setTextOption(option);
            last.beginLayout();
            QTextLine only = last.createLine();
            only.setLineWidth(width());
            last.endLayout();
            only.draw(&painter, QPointF(0, top));
            continue;
        }
        line.draw(&painter, QPointF(0, top - line.y()));
    }
}

void TextLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showFullTextWhenCut();
}

void TextLabel::showFullTextWhenCut() {
    QTextLayout layout;
    const bool cut = !m_text.isEmpty() && layOut(layout, width()).cut;
    if (cut) {
        setToolTip(m_shown);
    } else if (m_cutTip) {
        setToolTip(QString());
    }
    m_cutTip = cut;
}

void TextLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange ||
        event->type() == QEvent::StyleChange) {
        textChanged();
    }
    QWidget::changeEvent(event);
}

void TextLabel::textChanged(bool newTextOnly) {
    const Measured before = std::exchange(m_measured, Measured());
    // Without a height for width, the hints are all that the layout asks of the label: where a
    // new text's are the old one's, the layout would come out as it is.
    const bool sameHints = newTextOnly && !hasHeightForWidth() && before.sizeHint &&
                           before.minimumSizeHint && sizeHint() == *before.sizeHint &&
                           minimumSizeHint() == *before.minimumSizeHint;
    if (!sameHints) {
        updateGeometry();
    }
    update();
    showFullTextWhenCut();
}
