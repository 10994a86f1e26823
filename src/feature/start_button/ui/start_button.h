#pragma once

#include <QTimer>
#include <QWidget>

#include "feature/connection/vpn_state.h"
#include "feature/start_button/start_button_status.h"

class Clock;

// The round start button: three discs with a rocket badge in their centre; a spinning ring while
// connecting, a full ring with spreading ripples while connected. The animations take their phase
// from the clock, so a test that steps the clock sees the frame of that moment.
class StartButton final : public QWidget {
    Q_OBJECT

public:
    explicit StartButton(Clock& clock, QWidget* parent = nullptr);

    void setStatus(StartButtonStatus status, VpnState connection);
    StartButtonStatus status() const { return m_status; }
    bool isAnimated() const { return m_frames.isActive(); }
    // Whether the ring is full (connected) rather than spinning.
    bool showsFullRing() const;

    QSize sizeHint() const override;
    // It draws itself to fit, so it gives way first where the window is short.
    QSize minimumSizeHint() const override { return {160, 160}; }

Q_SIGNALS:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double secondsNow() const;

    Clock& m_clock;
    StartButtonStatus m_status = StartButtonStatus::idle;
    VpnState m_connection = VpnState::stopped;
    QTimer m_frames;
};
