/*
 * Paints a gradient box beneath an ordinary push button and lets a widget take the place of its
 * text. While such a widget is shown the button's text is empty and m_text keeps the words to
 * bring back.
 */
#include "view/components/raised_button.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionButton>

#include "view/theme/app_colors.h"

RaisedButton::RaisedButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setProperty("variant", QStringLiteral("outlined"));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignCenter);
}

void RaisedButton::setLabelWidget(QWidget* label) {
    // The old label goes and the text returns before a new label is taken, so swapping one label
    // for another saves the real words in m_text and not the empty text.
    if (m_labelWidget) {
        m_labelWidget->deleteLater();
        m_labelWidget = nullptr;
        setText(m_text);
    }
    if (label) {
        m_text = text();
        setText(QString());
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout()->addWidget(label);
        m_labelWidget = label;
    }
}

void RaisedButton::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before the base class opens its own, as a widget takes
        // one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().bottomRight(), rect().topLeft());
        gradient.setColorAt(0, QColor::fromRgba(AppColors::accent));
        gradient.setColorAt(1, QColor::fromRgba(AppColors::secondAccent));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(rect(), 12, 12);
    }
    // The outlined button's own drawing (text, hover and focus) goes over the gradient.
    QPushButton::paintEvent(event);
}
