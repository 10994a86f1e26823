#pragma once

#include <QProxyStyle>

// Fusion with what a style sheet cannot say: check boxes of 18 pixels filled with the second accent
// when checked (the surface colour otherwise) with a white tick, and filled and outlined buttons
// that take the full available width; a text field's property "hintShown" says whether it is
// empty, so that the style sheet can give the hint its own face.
class ThemeStyle final : public QProxyStyle {
    Q_OBJECT

public:
    static constexpr auto hintShownProperty = "hintShown";

    ThemeStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
};
