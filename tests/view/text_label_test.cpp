#include "view/widgets/text_label.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QVBoxLayout>

#include "view/theme/custom_typography.h"
#include "view/view_test_window.h"

namespace {

// The columns of the label that carry ink, drawn without a background.
std::pair<int, int> inkColumns(TextLabel& label) {
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    label.render(&image, {}, {}, QWidget::DrawChildren);
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

enum class Side { left, centre, right };

}  // namespace

// A line starts where the reading direction starts: a short Persian text in a wide label sits at
// its right edge, as does the last line of a justified one.
TEST(TextLabel, AlignsToTheStartOfTheReadingDirection) {
    installTheme();
    const struct {
        Qt::LayoutDirection direction;
        Qt::Alignment alignment;
        Side side;
    } cases[] = {
        {Qt::LeftToRight, Qt::AlignLeading, Side::left},
        {Qt::RightToLeft, Qt::AlignLeading, Side::right},
        {Qt::RightToLeft, Qt::AlignTrailing, Side::left},
        {Qt::RightToLeft, Qt::AlignJustify, Side::right},
        {Qt::LeftToRight, Qt::AlignHCenter, Side::centre},
    };
    for (const auto& c : cases) {
        TextLabel label(QString::fromUtf8("دسترسی ناکافی"), CustomTypography::h16r());
        label.setLayoutDirection(c.direction);
        label.setAlignment(c.alignment);
        label.resize(400, label.heightForWidth(400));
        const auto [first, last] = inkColumns(label);
        const std::string what = std::to_string(static_cast<int>(c.alignment)) +
                                 (c.direction == Qt::RightToLeft ? " rtl" : " ltr");
        ASSERT_LT(first, last) << what;
        switch (c.side) {
            case Side::left:
                EXPECT_LT(first, 4) << what;
                EXPECT_LT(last, 300) << what;
                break;
            case Side::right:
                EXPECT_GT(last, 395) << what;
                EXPECT_GT(first, 100) << what;
                break;
            case Side::centre:
                EXPECT_NEAR(first + last, 400, 6) << what;
                break;
        }
    }
}

// What a label shows of a text from outside: short texts whole; a run without a place to break
// and a text over the limit cut with an ellipsis; texts that break between their characters
// (Chinese) or at spaces whole; a surrogate pair never split.
TEST(TextLabel, ShowsBoundedTextsCutWithAnEllipsis) {
    const DisplayText::Limits limits{.maxUnits = 100, .maxUnbrokenUnits = 10};
    const QString ellipsis(QChar(0x2026));
    // A letter outside the basic plane (two UTF-16 units) that joins its neighbours' run.
    const QString boldA = QString::fromUtf8("\xF0\x9D\x90\x80");
    struct Case {
        const char* name;
        QString text;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"short", QStringLiteral("vless://x"), QStringLiteral("vless://x")},
        {"words", QStringLiteral("many short words in a line"),
         QStringLiteral("many short words in a line")},
        {"unbroken run",
         QStringLiteral("abc ") + QString(30, QLatin1Char('x')) + QStringLiteral(" end"),
         QStringLiteral("abc ") + QString(10, QLatin1Char('x')) + ellipsis + QStringLiteral("end")},
        {"ideographs break anywhere", QString(40, QChar(0x6587)), QString(40, QChar(0x6587))},
        {"over the limit",
         QString(60, QLatin1Char('a')).replace(QLatin1Char('a'), QStringLiteral("a ")),
         QString(50, QLatin1Char('a')).replace(QLatin1Char('a'), QStringLiteral("a ")) + ellipsis},
        {"pair at the cut", QString(9, QLatin1Char('x')) + boldA + QString(5, QLatin1Char('x')),
         QString(9, QLatin1Char('x')) + ellipsis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayText::bounded(c.text, limits), c.shown);
    }

    // A label keeps the whole text and draws the bounded part, at once even for megabytes.
    const QString notes(5'000'000, QLatin1Char('n'));
    TextLabel label(notes, CustomTypography::body50r());
    EXPECT_EQ(label.text().size(), notes.size());
    EXPECT_EQ(label.shownText().size(), TextLabel::shownLimits.maxUnbrokenUnits + 1);
    EXPECT_TRUE(label.shownText().endsWith(ellipsis));
}

namespace {

// What a label measures is what a new label measures for its text, style, font and options: the
// kept hints follow each change.
void expectMeasuredAfresh(const TextLabel& label, const std::string& what) {
    TextLabel fresh(label.text(), label.textStyle());
    fresh.setFont(label.font());
    fresh.setWordWrap(label.hasHeightForWidth());
    EXPECT_EQ(label.sizeHint(), fresh.sizeHint()) << what;
    EXPECT_EQ(label.minimumSizeHint(), fresh.minimumSizeHint()) << what;
    if (label.hasHeightForWidth()) {
        for (const int width : {40, 90, 400}) {
            EXPECT_EQ(label.heightForWidth(width), fresh.heightForWidth(width)) << what << width;
        }
    }
}

// Counts the layout requests a widget gets, which a label's new size hints post to its parent.
class LayoutRequests final : public QObject {
public:
    explicit LayoutRequests(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

}  // namespace

// The hints and the heights for a width are kept, and measured again after a new text, style,
// font or option, so a label asked over and over lays its text out once.
TEST(TextLabel, KeepsWhatItMeasuredUntilTheTextStyleOrFontChange) {
    installTheme();
    TextLabel label(QStringLiteral("Connected"), CustomTypography::h12r());
    const QSize first = label.sizeHint();
    EXPECT_EQ(label.heightForWidth(40), label.heightForWidth(40));
    expectMeasuredAfresh(label, "first");
    label.setText(QStringLiteral("Not connected, and a longer line than before"));
    EXPECT_GT(label.sizeHint().width(), first.width());
    expectMeasuredAfresh(label, "text");
    label.setTextStyle(CustomTypography::h16b());
    expectMeasuredAfresh(label, "style");
    QFont bigger = label.font();
    bigger.setPointSizeF(bigger.pointSizeF() * 2);
    label.setFont(bigger);
    expectMeasuredAfresh(label, "font");
    label.setWordWrap(false);
    expectMeasuredAfresh(label, "no wrap");
    label.setText(QStringLiteral("x"));
    expectMeasuredAfresh(label, "short");
}

// A clock's digits ticking in a label that may not wrap keep its hints: the new text is shown
// without laying the window out again. A text of another size, or a label that wraps, asks for
// the layout.
TEST(TextLabel, ANewTextOfTheSameSizeIsShownWithoutANewLayout) {
    installTheme();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* clock = new TextLabel(QStringLiteral("00:00:01"), CustomTypography::h16b());
    clock->setWordWrap(false);
    auto* wrapping = new TextLabel(QStringLiteral("00:00:01"), CustomTypography::h16b());
    column->addWidget(clock);
    column->addWidget(wrapping);
    window.resize(300, 200);
    window.show();
    QCoreApplication::processEvents();
    LayoutRequests requests(&window);
    const auto picture = [clock] {
        QImage image(clock->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        clock->render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    };
    const QImage before = picture();

    clock->setText(QStringLiteral("00:00:02"));
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(clock->text(), QStringLiteral("00:00:02"));
    EXPECT_NE(picture(), before);

    clock->setText(QStringLiteral("1:00:00:02"));
    QCoreApplication::processEvents();
    EXPECT_GT(requests.count, 0);
    requests.count = 0;
    wrapping->setText(QStringLiteral("00:00:02"));
    QCoreApplication::processEvents();
    EXPECT_GT(requests.count, 0);
}
