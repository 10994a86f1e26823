#pragma once

#include <QPoint>
#include <QWidget>

// Wraps one view (the product name in the drawer's header) in the gesture that opens the
// developer page: a double click arms it, and from then on, for as long as the wrapper lives,
// every horizontal drag that ends over it emits portalOpened(). A single click does nothing.
class DebugOverlayPortalView final : public QWidget {
    Q_OBJECT

public:
    explicit DebugOverlayPortalView(QWidget* child, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(DebugOverlayPortalView)

    bool isArmed() const { return m_armed; }

Q_SIGNALS:
    void portalOpened();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_armed = false;
    QPoint m_pressedAt;
};
