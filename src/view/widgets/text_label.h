#pragma once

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
    void textChanged();
    void showFullTextWhenCut();

    QString m_text;
    QString m_shown;
    TextStyle m_style;
    Qt::Alignment m_alignment = Qt::AlignLeading;
    int m_maximumLines = 0;
    bool m_wordWrap = true;
    bool m_cutTip = false;  // the tooltip is the text because the text is cut
};
