/*
 * Recognises a gesture in two stages over a wrapped child: a double click arms the view, and a
 * later release that ends a horizontal drag opens the portal.
 */
#include "feature/developer/ui/debug_overlay_portal_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "base/logging/logger.h"

namespace {

const Logger& debugOverlayPortalViewLog() {
    return Logger::get("DebugOverlay");
}

}  // namespace

DebugOverlayPortalView::DebugOverlayPortalView(QWidget* child, QWidget* parent) : QWidget(parent) {
    // The wrapper sees the clicks and drags, whatever the child would do with them.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

// Qt sends this in place of the second press, so m_pressedAt keeps the first press; a drag on that
// second press already counts.
void DebugOverlayPortalView::mouseDoubleClickEvent(QMouseEvent* event) {
    m_armed = true;
    debugOverlayPortalViewLog().info("Double is more than one");
    event->accept();
}

void DebugOverlayPortalView::mousePressEvent(QMouseEvent* event) {
    m_pressedAt = event->position().toPoint();
    event->accept();
}

void DebugOverlayPortalView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint moved = event->position().toPoint() - m_pressedAt;
    // With a start distance of 10, a move of (30, 10) counts, while (30, 30) and (8, 0) do not.
    const bool horizontalDrag = std::abs(moved.x()) >= QApplication::startDragDistance() &&
                                std::abs(moved.x()) > std::abs(moved.y());
    if (m_armed && horizontalDrag) {
        debugOverlayPortalViewLog().info("Finally, let's move");
        Q_EMIT portalOpened();
    }
    event->accept();
}
