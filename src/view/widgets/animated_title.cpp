/*
 * Passes each value of an endlessly looping colour animation through onColorChanged into the
 * label's style. The label thus holds the current colour, and color() reads it back from there.
 * The loop runs from show to hide, so a hidden title causes no repaints.
 */
#include "view/widgets/animated_title.h"

#include <QVBoxLayout>
#include <QVariantAnimation>

#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

AnimatedTitle::AnimatedTitle(const QString& text, QWidget* parent)
    : QWidget(parent),
      m_label(new TextLabel(text, CustomTypography::logoType())),
      m_animation(new QVariantAnimation(this)) {
    m_label->setAlignment(Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);

    const QColor colors[] = {QColor::fromRgba(AppColors::text), QColor::fromRgba(AppColors::accent),
                             QColor::fromRgba(AppColors::secondAccent)};
    m_animation->setDuration(4000);
    m_animation->setLoopCount(-1);
    // The end repeats the start colour, so the loop closes without a jump; the colours between are
    // reached after about 1333 and 2667 ms.
    m_animation->setStartValue(colors[0]);
    m_animation->setKeyValueAt(1.0 / 3, colors[1]);
    m_animation->setKeyValueAt(2.0 / 3, colors[2]);
    m_animation->setEndValue(colors[0]);
    connect(m_animation, &QVariantAnimation::valueChanged, this, &AnimatedTitle::onColorChanged);
}

QString AnimatedTitle::text() const {
    return m_label->text();
}

void AnimatedTitle::setText(const QString& text) {
    m_label->setText(text);
}

QColor AnimatedTitle::color() const {
    return QColor::fromRgba(m_label->textStyle().color);
}

void AnimatedTitle::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Starting after a stop begins the round again at the first colour.
    m_animation->start();
}

void AnimatedTitle::hideEvent(QHideEvent* event) {
    m_animation->stop();
    QWidget::hideEvent(event);
}

void AnimatedTitle::onColorChanged(const QVariant& value) {
    m_label->setTextStyle(m_label->textStyle().withColor(value.value<QColor>().rgba()));
}
