#pragma once

#include <QPushButton>

// One entry of the developer page: its title (one or more lines) in the body style, flat, the
// whole row clickable.
class DebugItem final : public QPushButton {
    Q_OBJECT

public:
    explicit DebugItem(const QString& title, QWidget* parent = nullptr);
};
