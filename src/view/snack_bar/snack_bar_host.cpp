/*
 * Shows messages one after another on a bar along the bottom of the parent widget. A message goes
 * onto a hidden bar at once or else may join the queue. Starting a time takes a new number from
 * m_shown and launches a coroutine that sleeps, then puts up the next waiting message or hides the
 * bar; while the window is not exposed, that launch is left to the first paint.
 */
#include "view/snack_bar/snack_bar_host.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QWindow>

#include "base/async/spawn_guarded.h"
#include "l10n/view/interface_language.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

SnackBarHost::SnackBarHost(QWidget* parent, Clock& clock)
    : QWidget(parent), m_label(new TextLabel(CustomTypography::body50r())), m_clock(clock) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(m_label);
    parent->installEventFilter(this);
    hide();
}

const AppLocalizations& SnackBarHost::texts() const {
    return InterfaceLanguage::texts();
}

void SnackBarHost::showSnackBar(const QString& text) {
    // isHidden() tells of the bar's own flag, not the window's, so a bar inside a hidden window
    // counts as shown and further messages queue behind it.
    if (isHidden()) {
        display(text);
        return;
    }
    if (text == m_lastText && m_waiting.empty()) {
        // Told again: it has its whole time again.
        startTime();
        return;
    }
    if (text == m_lastText ||
        std::find(m_waiting.begin(), m_waiting.end(), text) != m_waiting.end()) {
        return;
    }
    if (m_waiting.size() == maxWaiting) {
        m_waiting.pop_front();
    }
    m_waiting.push_back(text);
}

void SnackBarHost::display(const QString& text) {
    m_lastText = text;
    m_label->setText(text);
    place();
    show();
    raise();
    startTime();
}

void SnackBarHost::startTime() {
    ++m_shown;
    const QWindow* screenWindow = window()->windowHandle();
    if (screenWindow && screenWindow->isExposed()) {
        m_undrawn = 0;
        spawnGuarded(hideLater(m_shown));
    } else {
        m_undrawn = m_shown;
        update();
    }
}

QCoro::Task<void> SnackBarHost::hideLater(std::uint64_t message) {
    const QPointer<QObject> self(this);
    QCoro::Task<bool> wait = m_clock.sleepFor(showTime, self);
    const bool alive = co_await wait;
    // alive is tested first, since m_shown may be read only while the bar exists. With a text told
    // again after 3 s, wait 1 wakes at 4 s, finds m_shown at 2 and leaves; wait 2 ends at 7 s.
    if (!alive || message != m_shown) {
        co_return;
    }
    if (m_waiting.empty()) {
        hide();
        co_return;
    }
    // display() takes a reference, so the text must be moved out before its element is popped.
    QString next = std::move(m_waiting.front());
    m_waiting.pop_front();
    display(next);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
    // A bar shown before its window (a start link) is placed again once the window has its size.
    if (watched == parent() && event->type() == QEvent::Resize && !isHidden()) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::place() {
    const auto* area = parentWidget();
    const int barHeight = qMax(48, heightForWidth(area->width()));
    setGeometry(0, area->height() - barHeight, area->width(), barHeight);
}

void SnackBarHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(AppColors::accent));
    if (m_undrawn != 0) {
        // exchange() clears the number as it is read, so later repaints start no second wait.
        spawnGuarded(hideLater(std::exchange(m_undrawn, 0)));
    }
}
