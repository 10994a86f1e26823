#pragma once

#include <QWidget>

class QVariantAnimation;
class TextLabel;

// A centred title in the logo's style whose colour cycles through the theme's accents and white,
// one round every few seconds, for as long as it is shown.
class AnimatedTitle final : public QWidget {
    Q_OBJECT

public:
    explicit AnimatedTitle(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QColor color() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onColorChanged(const QVariant& value);

    TextLabel* m_label;
    QVariantAnimation* m_animation;
};
