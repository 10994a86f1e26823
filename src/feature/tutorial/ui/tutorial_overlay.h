#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "base/async/clock.h"
#include "feature/tutorial/show_case_step.h"

class ShowCaseRepository;

// The tutorial over the window that holds `host`: the window dimmed but for the step's control,
// which is cut out as a circle or a rounded rectangle and followed as it moves, and a tooltip with
// the step's sentences beside it. A click in the cut-out is the step's target action, a click
// anywhere else its barrier action. A control that is not there a moment after the step began is
// not waited on, so that every step shows right after the click before it: the step's sentences
// then stand in the middle of the dimmed window with a line that says the control is not there,
// a click anywhere goes on, and the step points at the control once it comes into view. A dialog
// over the window that does not hold the step's control keeps the step back, without counting as
// a missing control, until it closes; then, for a moment, a click is taken for one meant for the
// dialog and does nothing. While the overlay shows nothing (hidden, or shown but not yet drawn)
// clicks reach the window under it. The animations take their phase from the clock.
class TutorialOverlay final : public QWidget {
    Q_OBJECT

public:
    TutorialOverlay(QWidget* host, std::shared_ptr<ShowCaseRepository> tutorial, Clock& clock);
    ~TutorialOverlay() override;
    Q_DISABLE_COPY_MOVE(TutorialOverlay)

    // How long a missing control is waited for: what a lay-out or a tab that fills itself takes,
    // well within the 0.3 s after which a step that has not shown looks like none.
    static constexpr std::chrono::milliseconds targetGrace{200};
    // How long after a dialog over it has gone the overlay takes no click: the second click of a
    // double click on the dialog's close button.
    static constexpr std::chrono::milliseconds handOverPause{500};

    // The control of the shown step, null while none is found.
    QWidget* target() const { return m_target; }
    // The cut-out and the tooltip's box (at full size) in the overlay's coordinates.
    QRect cutOut() const { return m_cutOut; }
    QRect tooltipBox() const { return m_tooltip; }
    QStringList tooltipTexts() const { return m_sentences; }
    // Finds the control again and follows its geometry; the frame timer calls it.
    void followTarget();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onStepChanged(std::optional<ShowCaseStep> step);
    QWidget* findTarget(const char* name) const;
    void placeTooltip();
    bool explaining() const;
    QStringList sentences() const;
    void showExplanation();
    // Shown, taking no click until it has been drawn.
    void appear();
    // Looks again once the grace for the missing control has passed.
    void wakeAfterGrace();
    // Frames while the tooltip enters, a slower look once it stands.
    void paceFrames(bool entering);
    bool inCutOut(QPoint point) const;
    double secondsSinceStep() const;
    // Whether a dialog other than the step's own lies over the window.
    bool coveredByDialog() const;
    // Hidden while such a dialog shows; true when it did.
    bool waitForDialog();

    QPointer<QWidget> m_host;
    std::shared_ptr<ShowCaseRepository> m_tutorial;
    Clock& m_clock;
    std::optional<ShowCaseStep> m_step;
    QPointer<QWidget> m_target;
    QRect m_cutOut;
    QRect m_tooltip;
    QStringList m_sentences;
    Clock::TimePoint m_stepShown;
    std::optional<Clock::TimePoint> m_missingSince;
    bool m_covered = false;
    std::optional<Clock::TimePoint> m_uncoveredAt;
    bool m_pressed = false;
    QTimer m_frames;
};
