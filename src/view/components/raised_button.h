#pragma once

#include <QPushButton>

// The main action button: an outlined button (no line, white text in bl20, the full available
// width, at least 48 high) on a rounded box filled with a gradient from the accent at the bottom
// right to the second accent at the top left. Its label is a text or, while the owner works, any
// widget (a small progress indicator) that replaces the text.
class RaisedButton final : public QPushButton {
    Q_OBJECT

public:
    explicit RaisedButton(const QString& text, QWidget* parent = nullptr);

    // Shows `label` in place of the text; nullptr shows the text again.
    void setLabelWidget(QWidget* label);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_labelWidget = nullptr;
    QString m_text;
};
