/*
 * Covers a window with a dimming child widget that holds the dialog, and delivers one result to
 * whoever opened it. place() sizes both, at the start, when the window is resized and when the
 * dialog asks for another size. Esc, a press beside the dialog and the dialog's own answer all
 * meet in close(), which completes the result, hides the barrier, gives the focus back and
 * schedules the deletion.
 */
#include "view/dialog/modal_barrier.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "view/theme/app_colors.h"

namespace {

// The space a dialog keeps from the window's edges, and its width range.
constexpr int horizontalInset = 40;
constexpr int verticalInset = 24;
constexpr int narrowest = 280;
constexpr int widest = 560;

}  // namespace

// The focused widget is noted before show(), because showEvent() moves the focus into the dialog.
// The dialog is adopted before show() too, so that it appears together with the barrier.
ModalBarrier::ModalBarrier(QWidget* window, QWidget* dialog)
    : QWidget(window), m_dialog(dialog), m_previousFocus(QApplication::focusWidget()) {
    setFocusPolicy(Qt::StrongFocus);
    m_dialog->setParent(this);
    // No layout manages the barrier, so it watches the window's resize events to keep covering it.
    window->installEventFilter(this);
    place();
    show();
    raise();
}

ModalBarrier* ModalBarrier::of(const QWidget* widget) {
    for (auto* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* barrier = qobject_cast<ModalBarrier*>(w)) {
            return barrier;
        }
    }
    return nullptr;
}

void ModalBarrier::close(std::any result) {
    // A hidden barrier lives on until the event loop deletes it, so a later close can still
    // arrive; it must not complete the result twice.
    if (m_result.isCompleted()) {
        return;
    }
    m_result.complete(std::move(result));
    hide();
    // This follows hide(), as hiding the focused widget's parent makes Qt move the focus. The
    // pointer is null if the earlier widget has been deleted meanwhile.
    if (m_previousFocus) {
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    }
    // The call may come from one of the barrier's own event handlers, which still has to return.
    deleteLater();
}

void ModalBarrier::place() {
    const auto* window = parentWidget();
    setGeometry(window->rect());
    const int available = qMax(0, width() - 2 * horizontalInset);
    // The window's room wins over the minimum. In a window 800 wide, a hint of 600 gives 560 and a
    // hint of 200 gives 280; in one 300 wide, only 220 remain and the dialog gets 220.
    const int dialogWidth =
        qMin(qBound(narrowest, m_dialog->sizeHint().width(), widest), available);
    const int maximumHeight = qMax(0, height() - 2 * verticalInset);
    const int wanted = m_dialog->hasHeightForWidth() ? m_dialog->heightForWidth(dialogWidth)
                                                     : m_dialog->sizeHint().height();
    const int dialogHeight = qMin(wanted, maximumHeight);
    m_dialog->setGeometry((width() - dialogWidth) / 2, (height() - dialogHeight) / 2, dialogWidth,
                          dialogHeight);
}

bool ModalBarrier::event(QEvent* event) {
    // The dialog has no layout above it: a change of the size it asks for arrives here.
    if (event->type() == QEvent::LayoutRequest) {
        place();
    }
    return QWidget::event(event);
}

bool ModalBarrier::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

QList<QWidget*> ModalBarrier::focusChain() const {
    QList<QWidget*> chain;
    // The focus chain is a ring through the whole window, so the walk ends back at the dialog and
    // keeps only its descendants that Tab can reach. isVisibleTo() asks about the dialog's inside,
    // whether or not the barrier is shown.
    for (auto* w = m_dialog->nextInFocusChain(); w && w != m_dialog; w = w->nextInFocusChain()) {
        if (m_dialog->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(m_dialog)) {
            chain << w;
        }
    }
    return chain;
}

// Tab in a child climbs through its parents to this method. Returning true in each case keeps it
// from going on to the window behind.
bool ModalBarrier::focusNextPrevChild(bool next) {
    const auto chain = focusChain();
    // With nothing to focus in the dialog, the barrier takes the focus itself, so that Esc still
    // reaches it.
    if (chain.isEmpty()) {
        setFocus(Qt::TabFocusReason);
        return true;
    }
    const auto at = chain.indexOf(QApplication::focusWidget());
    const auto count = chain.size();
    // Adding count - 1 steps back without going negative: of three widgets, back from 0 gives (0 +
    // 2) % 3 = 2, and forward from 2 gives 0. A focus outside the chain enters at the first or the
    // last.
    const auto target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    chain.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ModalBarrier::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalBarrier::mousePressEvent(QMouseEvent* event) {
    // Presses that the dialog's widgets ignore also arrive here, so the position decides. The base
    // class is not called, as it would pass the press on to the window.
    if (!m_dialog->geometry().contains(event->position().toPoint())) {
        dismiss();
    }
}

void ModalBarrier::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(AppColors::barrier));
}

void ModalBarrier::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const auto chain = focusChain();
    if (chain.isEmpty()) {
        setFocus(Qt::PopupFocusReason);
    } else {
        chain.first()->setFocus(Qt::PopupFocusReason);
    }
}
