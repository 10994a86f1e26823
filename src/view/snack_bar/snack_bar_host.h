#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>

#include <qcoro/qcorotask.h>
#include <QStringList>
#include <QWidget>

#include "base/async/clock.h"
#include "core/navigation/messenger.h"

class TextLabel;

// The snack bar of the application view: a bar on the accent colour across the bottom of its
// parent that shows one message at a time, each for four seconds of `clock` (showTime).
//
// A message that arrives while another has not had its time waits for it, so that two told
// together are both read: they follow one another in the order given, each with its own four
// seconds. The same text again restarts the time of the one shown when nothing waits, and is not
// told twice otherwise; at most maxWaiting wait, and a message beyond them pushes out the oldest
// one waiting (the newest say what is true now). A bar shown while its window is not on the screen
// (a start link's, or a window hidden to the tray) counts its time from its first drawing, so that
// the user has all four seconds.
class SnackBarHost final : public QWidget, public Messenger {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds showTime{4};
    static constexpr std::size_t maxWaiting = 3;

    explicit SnackBarHost(QWidget* parent, Clock& clock = Clock::system());

    void showSnackBar(const QString& text) override;
    const AppLocalizations& texts() const override;

    // The text of the message on the bar (also after it has gone: the last one shown), "" before
    // the first.
    QString lastText() const { return m_lastText; }
    bool isShowing() const { return isVisible(); }
    // The messages that wait for the one shown, the next first.
    QStringList waitingTexts() const { return {m_waiting.begin(), m_waiting.end()}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Puts the text on the bar with its own time.
    void display(const QString& text);
    void startTime();
    void place();
    QCoro::Task<void> hideLater(std::uint64_t message);

    TextLabel* m_label;
    Clock& m_clock;
    std::uint64_t m_shown = 0;    // counts the times started, so that only the last one ends it
    std::uint64_t m_undrawn = 0;  // the time that starts at the bar's first drawing, or 0
    QString m_lastText;
    std::deque<QString> m_waiting;
};
