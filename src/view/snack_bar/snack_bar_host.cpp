#include "view/snack_bar/snack_bar_host.h"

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

using namespace std::chrono_literals;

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
    m_lastText = text;
    m_label->setText(text);
    place();
    show();
    raise();
    ++m_shown;
    const QWindow* screenWindow = window()->windowHandle();
    if (screenWindow && screenWindow->isExposed()) {
        m_undrawn = 0;
        spawnGuarded(hideLater(m_shown));
    } else {
        m_undrawn = m_shown;
    }
}

QCoro::Task<void> SnackBarHost::hideLater(std::uint64_t message) {
    const QPointer<QObject> self(this);
    QCoro::Task<bool> wait = m_clock.sleepFor(4s, self);
    const bool alive = co_await wait;
    if (alive && message == m_shown) {
        hide();
    }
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
        spawnGuarded(hideLater(std::exchange(m_undrawn, 0)));
    }
}
