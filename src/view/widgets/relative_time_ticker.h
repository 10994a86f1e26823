#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>
#include <QObject>

#include "base/async/clock.h"

class QWidget;

// Keeps a text that says how long ago something was ("Last Checked: 5 minutes ago") true while
// it is shown: each time DisplayFormat::relativeTime of the time counted from would read
// otherwise as `clock` moves, it calls `refresh`, which sets the text again. It runs only while
// the widget is visible, and starts again when the widget shows.
//
// `then` gives the time the text counts from, read again at each step (none: no text counts
// now); a caller that sets the text anew with another time calls follow(). The ticker is a child
// of the widget and ends with it.
class RelativeTimeTicker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RelativeTimeTicker)

public:
    using Then = std::function<std::optional<Clock::TimePoint>()>;

    RelativeTimeTicker(QWidget* shown, Clock& clock, Then then, std::function<void()> refresh);

    // The text was set again: when its time is another than the one followed, the steps are
    // counted anew from the time `then` gives now.
    void follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restart();
    void stop();
    QCoro::Task<void> run(std::uint64_t generation);

    QWidget* m_shown;
    Clock& m_clock;
    Then m_then;
    std::function<void()> m_refresh;
    // The time of the steps going on, none while none go on.
    std::optional<Clock::TimePoint> m_following;
    std::uint64_t m_generation = 0;
};
