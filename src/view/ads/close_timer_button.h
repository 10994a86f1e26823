#pragma once

#include <chrono>

#include <QPushButton>

#include "base/async/clock.h"

// The round button in the corner of the house ad. For its first `wait` it shows the seconds left
// (15, 14, … 1) and does nothing when pressed; then it shows a close icon and emits closeClicked.
// It counts on its clock, one tick a second, from when it is made.
class CloseTimerButton final : public QPushButton {
    Q_OBJECT

public:
    static constexpr int waitSeconds = 15;

    explicit CloseTimerButton(Clock& clock, QWidget* parent = nullptr);

    int elapsedSeconds() const { return m_elapsed; }
    bool canClose() const { return m_elapsed >= waitSeconds; }

Q_SIGNALS:
    void closeClicked();

private:
    static QCoro::Task<void> count(QPointer<CloseTimerButton> button, Clock& clock);
    void onTick();
    void onClicked();
    void showState();

    int m_elapsed = 0;
};
