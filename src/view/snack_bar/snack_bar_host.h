#pragma once

#include <cstdint>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "base/async/clock.h"
#include "core/navigation/messenger.h"

class TextLabel;

// The snack bar of the application view: a bar on the accent colour across the bottom of its
// parent that shows one message for four seconds of `clock`. A new message replaces the one shown
// and has its own four seconds. A bar shown while its window is not on the screen yet (a start
// link's) counts them from its first drawing, so that the user has all four.
class SnackBarHost final : public QWidget, public Messenger {
    Q_OBJECT

public:
    explicit SnackBarHost(QWidget* parent, Clock& clock = Clock::system());

    void showSnackBar(const QString& text) override;
    const AppLocalizations& texts() const override;

    // The text of the last message shown (also after it has gone), "" before the first.
    QString lastText() const { return m_lastText; }
    bool isShowing() const { return isVisible(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    QCoro::Task<void> hideLater(std::uint64_t message);

    TextLabel* m_label;
    Clock& m_clock;
    std::uint64_t m_shown = 0;    // counts the messages, so that only the last one's time hides it
    std::uint64_t m_undrawn = 0;  // the message whose time starts at its first drawing, or 0
    QString m_lastText;
};
