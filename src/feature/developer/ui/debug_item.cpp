#include "feature/developer/ui/debug_item.h"

DebugItem::DebugItem(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    setFlat(true);
    setProperty("variant", QStringLiteral("text"));
    setProperty("textStyle", QStringLiteral("body100r"));
    setStyleSheet(QStringLiteral("text-align: left; padding: 12px 16px;"));
    setCursor(Qt::PointingHandCursor);
}
