#pragma once

#include <optional>

#include <QString>
#include <QTextLayout>
#include <QWidget>

#include "view/theme/text_style.h"
#include "view/widgets/display_text.h"

// A text in one of the named styles, drawn with the style's line height (QLabel only knows the
// font's own line spacing). It wraps at word boundaries, can stop after a number of lines with an
// ellipsis, and aligns to the start of the reading direction unless told otherwise. It shows at
// most `shownLimits` of its text (DisplayText::bounded), so that a text from outside of megabytes,
// or without a place to break, is cut with an ellipsis instead of being laid out whole. A text
// cut with an ellipsis (a line that may not wrap and is too wide, or more lines than allowed)
// shows whole as the tooltip.
//
// Laying a text out (shaping it) is the costly part, so the size hints and the last heights for
// a width are kept until the text, the style, the font, the direction or a layout option
// changes; a new text whose hints are those of the old one does not lay the window out again
// where the label has no height for width (it may not wrap), as with a clock's digits ticking.
class TextLabel final : public QWidget {
    Q_OBJECT

public:
    static constexpr DisplayText::Limits shownLimits{.maxUnits = 10'000, .maxUnbrokenUnits = 500};

    explicit TextLabel(const TextStyle& style, QWidget* parent = nullptr);
    TextLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // What is drawn: the text, or the part of it that is shown.
    const QString& shownText() const { return m_shown; }
    void setText(const QString& text);
    const TextStyle& textStyle() const { return m_style; }
    void setTextStyle(const TextStyle& style);
    // Horizontal alignment: Qt::AlignLeading (the default), Qt::AlignHCenter, Qt::AlignTrailing
    // or Qt::AlignJustify (every line but the last).
    void setAlignment(Qt::Alignment alignment);
    // At most this many lines, the last one cut with an ellipsis; 0 for no limit.
    void setMaximumLines(int lines);
    void setWordWrap(bool wrap);

    // The style's face over this widget's font, which carries the language's families.
    QFont styledFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wordWrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Lines {
        int count = 0;
        bool cut = false;
    };
    // Lays the text out in `layout` for `width` (no limit when negative).
    Lines layOut(QTextLayout& layout, qreal width) const;
    int linePixels() const;
    // Forgets the kept hints and heights, and says so to the layout (for a new text alone, only
    // when its hints differ where they are all the layout asks for).
    void textChanged(bool newTextOnly = false);
    void showFullTextWhenCut();
    QSize measuredSizeHint() const;
    QSize measuredMinimumSizeHint() const;

    // What was measured for the current text, style and font.
    struct Measured {
        std::optional<QSize> sizeHint;
        std::optional<QSize> minimumSizeHint;
        // The last two widths asked for, and their heights.
        int widths[2] = {-1, -1};
        int heights[2] = {0, 0};
    };
    mutable Measured m_measured;

    QString m_text;
    QString m_shown;
    TextStyle m_style;
    Qt::Alignment m_alignment = Qt::AlignLeading;
    int m_maximumLines = 0;
    bool m_wordWrap = true;
    bool m_cutTip = false;  // the tooltip is the text because the text is cut
};
