#pragma once

#include <QFrame>

// A rounded panel on the surface colour around one widget, with 10 pixels of space on every side.
class ContainerBox final : public QFrame {
    Q_OBJECT

public:
    explicit ContainerBox(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_child;
};
