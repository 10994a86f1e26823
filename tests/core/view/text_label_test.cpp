/*
 * Renders a label into a transparent image and finds the outermost columns that carry ink, so
 * alignment is judged by where the glyphs land and not by reading a property back. Each case of
 * the table pairs a layout direction and an alignment with the side of a 400-pixel label on which
 * the short text must end up.
 */
#include "core/view/widgets/text_label.h"

#include <gtest/gtest.h>
#include <QImage>

#include "core/view/theme/custom_typography.h"
#include "core/view/view_test_window.h"

namespace {

// The columns of the label that carry ink, drawn without a background.
std::pair<int, int> inkColumns(TextLabel& label) {
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise count as ink.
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
    // An image without ink gives {width, -1}; the ASSERT_LT of the test turns that into a failure
    // instead of a wrong side.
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
                // The sum is twice the middle of the text, so 6 allows it 3 pixels either way from
                // column 200: 150 and 251 give 401.
                EXPECT_NEAR(first + last, 400, 6) << what;
                break;
        }
    }
}
