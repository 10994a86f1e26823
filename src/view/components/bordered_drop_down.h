#pragma once

#include <QWidget>

class QComboBox;

// The untyped half of BorderedDropDownButton: a drop-down inside a bordered frame, with a caption
// drawn over the frame's top edge (10 pixels from the start, on a patch of the surface colour
// that interrupts the line). Its list opens as wide as the frame, under it or, where the window
// has no room below, over it, and always inside the window.
class BorderedDropDown : public QWidget {
    Q_OBJECT

public:
    QString label() const { return m_label; }
    void setLabel(const QString& label);
    QComboBox* comboBox() const { return m_combo; }

protected:
    explicit BorderedDropDown(const QString& label, QWidget* parent = nullptr);

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_label;
    QComboBox* m_combo;
};
