#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "feature/connection/vpn_state.h"
#include "feature/start_button/start_button_status.h"

class Clock;

// The round start button: three discs with a rocket badge in their centre; a spinning ring while
// connecting, a full ring with spreading ripples while connected. The animations take their phase
// from the clock, so a test that steps the clock sees the frame of that moment. The parts that do
// not move are drawn once per size, each frame repaints only the discs' square, and nothing is
// animated while the button is hidden or its window minimised.
class StartButton final : public QWidget {
    Q_OBJECT

public:
    // The spinner's frame; the ripples get a frame each time they have grown by a pixel and a
    // half, which the eye takes as smooth: the smaller the button, the fewer frames.
    static constexpr int spinnerFrameMs = 33;
    int rippleFrameMs() const;

    explicit StartButton(Clock& clock, QWidget* parent = nullptr);

    void setStatus(StartButtonStatus status, VpnState connection);
    StartButtonStatus status() const { return m_status; }
    bool isAnimated() const { return m_frames.isActive(); }
    // Whether the ring is full (connected) rather than spinning.
    bool showsFullRing() const;

    QSize sizeHint() const override;
    // It draws itself to fit, so it gives way first where the window is short.
    QSize minimumSizeHint() const override { return {110, 110}; }

Q_SIGNALS:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double secondsNow() const;
    // Starts or stops the frames: they run while something moves and the button can be seen.
    void updateFrames();
    // The drawing's scale and the square of the outer disc, in widget pixels.
    double drawingScale() const;
    QRect discsRect() const;
    // A layer drawn once: `draw` paints in the drawing's units around the origin.
    QPixmap layer(void (*draw)(QPainter&)) const;
    void onFrame();

    Clock& m_clock;
    StartButtonStatus m_status = StartButtonStatus::idle;
    VpnState m_connection = VpnState::stopped;
    QTimer m_frames;
    QPointer<QWidget> m_watchedWindow;
    // The discs, the full ring and the badge, for the size they were drawn at.
    QPixmap m_discs;
    QPixmap m_ring;
    QPixmap m_badge;
};
