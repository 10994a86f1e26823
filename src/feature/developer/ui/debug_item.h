#pragma once

#include <QPushButton>

class TextLabel;

// One entry of the developer page: its title (one or more lines) in the body style, flat, the
// whole row clickable and as tall as its lines.
class DebugItem final : public QPushButton {
    Q_OBJECT

public:
    explicit DebugItem(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

    QSize sizeHint() const override;

private:
    TextLabel* m_title;
};
