#pragma once

#include <any>

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include "base/async/completer.h"

// The layer of a modal dialog inside its window: it covers the window, dims it, keeps the
// keyboard focus among the dialog's widgets, and dismisses the dialog (no value) on a click
// beside it or on Esc. The dialog is centred at the size it asks for, again whenever that changes
// (a message that appears under a field gets its own room). The dialog closes itself with a value
// through close(). No nested event loop runs: whoever opened it awaits result().
class ModalBarrier final : public QWidget {
    Q_OBJECT

public:
    // Shows `dialog`, which it takes over, centred in `window`.
    ModalBarrier(QWidget* window, QWidget* dialog);

    // The barrier that holds `widget`, nullptr for a widget outside any dialog.
    static ModalBarrier* of(const QWidget* widget);

    QWidget* dialog() const { return m_dialog; }

    // Closes with `result`: the barrier hides at once and goes on the next turn of the event
    // loop. Only the first close counts.
    void close(std::any result);
    void dismiss() { close({}); }

    // The value of the close, empty when dismissed; awaited by one coroutine.
    QCoro::Task<std::any> result() const { return m_result.future(); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void place();
    QList<QWidget*> focusChain() const;

    QWidget* m_dialog;
    QPointer<QWidget> m_previousFocus;
    Completer<std::any> m_result;
};
