/*
 * Draws check boxes itself, leaves the other primitives to Fusion, and prepares widgets as Qt
 * polishes them. Buttons other than the text variant may grow sideways, and line edits get a
 * property that says whether they are empty, which style sheet rules can match. A change between
 * empty and filled polishes the field again, so that those rules are matched afresh.
 */
#include "view/theme/theme_style.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

#include "view/theme/app_colors.h"

ThemeStyle::ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorItemViewItemCheck) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const bool checked = option->state & State_On;
    // An 18 pixel indicator leaves a box of 15 by 15, so the tick's pen is 15 / 8 = 1.875 wide;
    // the floor of 1.5 takes over for boxes narrower than 12.
    const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgba(checked ? AppColors::secondAccent : AppColors::surface));
    painter->drawRoundedRect(box, 2, 2);
    if (checked) {
        QPainterPath tick;
        tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
        painter->setPen(QPen(QColor::fromRgba(AppColors::text), qMax(1.5, box.width() / 8),
                             Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tick);
    }
    painter->restore();
}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const {
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) {
        return 18;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void ThemeStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // The variant is read here, so it must be set before the button is polished; an unset one
    // reads as an empty string, and the button expands.
    if (auto* button = qobject_cast<QPushButton*>(widget);
        button && button->property("variant").toString() != QLatin1String("text")) {
        auto policy = button->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Expanding);
        button->setSizePolicy(policy);
    }
    // A field draws its hint with its own font, so the style sheet needs to know when the hint
    // shows; the property is kept up to date from then on.
    if (auto* field = qobject_cast<QLineEdit*>(widget);
        field && !field->property(hintShownProperty).isValid()) {
        // Polishing the field again can come back through here; the property, valid from now on,
        // keeps a second connection from being made.
        field->setProperty(hintShownProperty, field->text().isEmpty());
        connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
            // Typing on in a filled field leaves the property as it is, so no polishing is needed.
            if (field->property(hintShownProperty).toBool() == text.isEmpty()) {
                return;
            }
            field->setProperty(hintShownProperty, text.isEmpty());
            field->style()->unpolish(field);
            field->style()->polish(field);
        });
    }
}
