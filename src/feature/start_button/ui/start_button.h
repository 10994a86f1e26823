#pragma once

#include <optional>

#include <QPixmap>
#include <QPointer>
#include <QRgb>
#include <QTimer>
#include <QWidget>

#include "feature/connection/vpn_state.h"
#include "feature/start_button/start_button_status.h"
#include "feature/start_button/ui/start_button_discs.h"

class Clock;

// The round start button: three discs with a rocket badge in their centre; a spinning ring while
// connecting, a full ring with spreading ripples while connected. The animations take their phase
// from the clock, so a test that steps the clock sees the frame of that moment. The parts that do
// not move are drawn once per size; a frame of the ripples is one picture of the discs and the
// ripples made from a table by distance (StartButtonDiscs), one of a second's cycle of frames
// that is drawn once and then shown again each second, and repaints only the discs' square, a
// frame of the spinner only the ring's; nothing is animated while the button is hidden or its
// window minimised. A ripple frame repaints only the square the ripples reach (outside the
// largest one the discs are still). Where what lies under the button is one colour (a page's
// background), it paints that colour itself and is opaque, so that nothing under it is painted
// for a frame; it looks again after a move, a resize, a show, a new palette or style (what its
// ancestors paint under it is taken to change only with those).
class StartButton final : public QWidget {
    Q_OBJECT

public:
    // The spinner's frame; the ripples get a frame about each time they have grown by three
    // pixels, at most 15 and at least 10 a second: their soft, fading edges, four pixels apart at
    // the largest size, move smoothly at that pace, and the smaller the button, the fewer frames.
    static constexpr int spinnerFrameMs = 33;
    static constexpr int mostRippleFrames = 15;
    static constexpr int fewestRippleFrames = 10;
    static constexpr int shortestRippleFrameMs = (1000 + mostRippleFrames / 2) / mostRippleFrames;
    static constexpr int longestRippleFrameMs =
        (1000 + fewestRippleFrames / 2) / fewestRippleFrames;
    int rippleFramesPerSecond() const;
    int rippleFrameMs() const;

    explicit StartButton(Clock& clock, QWidget* parent = nullptr);

    void setStatus(StartButtonStatus status, VpnState connection);
    StartButtonStatus status() const { return m_status; }
    bool isAnimated() const { return m_frames.isActive(); }
    // Whether the ring is full (connected) rather than spinning.
    bool showsFullRing() const;
    // Whether it paints opaquely, over the one colour that lies under it.
    bool paintsOpaquely() const { return m_backdrop.has_value(); }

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
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double secondsNow() const;
    // The frame of the ripples' cycle that shows at `seconds`.
    int rippleFrameAt(double seconds) const;
    // Starts or stops the frames: they run while something moves and the button can be seen.
    void updateFrames();
    // The drawing's scale and the square of the outer disc, in widget pixels.
    double drawingScale() const;
    QRect discsRect() const;
    // The square around the centre of a circle of the drawing's `diameter`, in widget pixels.
    QRect squareOf(double diameter) const;
    // A part of the discs' picture (device pixels) in widget pixels.
    QRect widgetRectOf(const QRect& picturePart) const;
    // A layer of `area` drawn once: `draw` paints in the drawing's units around the origin.
    QPixmap layer(void (*draw)(QPainter&), const QRect& area) const;
    void onFrame();
    // The colour under the whole button when it is one: what its ancestors paint there (each
    // alone), with no sibling under it and no effect on the way up to the window.
    std::optional<QRgb> solidBackdrop();
    // Paints translucently until findBackdrop, soon after, has looked at what lies under the
    // button again (after a move, a resize, a show, a new palette or style).
    void forgetBackdrop();
    void findBackdrop();

    Clock& m_clock;
    StartButtonStatus m_status = StartButtonStatus::idle;
    VpnState m_connection = VpnState::stopped;
    QTimer m_frames;
    QPointer<QWidget> m_watchedWindow;
    // The discs (with the ripples' frames, the full ring and the badge over them in one picture),
    // and the badge alone of its own square, for the size and pixel ratio they were drawn at.
    StartButtonDiscs m_discs;
    QPixmap m_badge;
    QRect m_layersArea;
    qreal m_layersRatio = 0;
    // Over a backdrop of one colour the button paints opaquely, that colour under the discs, so
    // that a frame copies one picture and nothing under the button is painted.
    std::optional<QRgb> m_backdrop;
    bool m_backdropPending = false;
    // The next frame repaints the discs' whole square (a frame changed more than was shown).
    bool m_wholeDiscsNext = false;
    // The frame of the ripples' cycle painted last, -1 for none.
    int m_shownFrame = -1;
};
