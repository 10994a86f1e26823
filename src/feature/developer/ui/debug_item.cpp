/*
 * A button that shows its title through a child label, so the title can span several lines; the
 * size hint therefore comes from the layout.
 */
#include "feature/developer/ui/debug_item.h"

#include <QVBoxLayout>

#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

DebugItem::DebugItem(const QString& title, QWidget* parent)
    : QPushButton(parent), m_title(new TextLabel(title, CustomTypography::body100r())) {
    setProperty("variant", QStringLiteral("text"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    // Lets clicks on the label reach the button.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->addWidget(m_title);
}

void DebugItem::setTitle(const QString& title) {
    m_title->setText(title);
    setAccessibleName(title);
    updateGeometry();
}

QString DebugItem::title() const {
    return m_title->text();
}

// The base hint knows only the button's own, empty text. A layout height of 44 becomes 48; 70
// stays 70.
QSize DebugItem::sizeHint() const {
    return layout()->sizeHint().expandedTo(QSize(0, 48));
}
