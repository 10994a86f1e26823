#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

class QPainter;

// An on/off switch: a rounded track (the second accent when on, grey when off) with a white thumb
// that slides to the end when switched on. Checkable; space and clicks toggle it and emit
// toggled(bool) as any QAbstractButton does.
class SwitchButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit SwitchButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // How a switch looks, for lists that draw their switches rather than hold one widget each:
    // the track centred in `area`, the thumb at `progress` (0 at the start, 1 at the end).
    struct Look {
        qreal progress = 0;
        bool checked = false;
        bool enabled = true;
        bool focused = false;
        Qt::LayoutDirection direction = Qt::LeftToRight;
    };
    static void paint(QPainter& painter, const QRectF& area, const Look& look);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void onToggled(bool checked);

    QVariantAnimation m_thumb;  // 0 at the start (off) to 1 at the end (on)
};
