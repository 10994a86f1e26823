/*
 * Lays out a back button, a title that takes the spare width, and added actions in one row. The
 * arrow is drawn in code and set as the button's icon, at construction and again when the layout
 * direction changes. A click on the button is only passed on as backClicked().
 */
#include "view/components/screen_app_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

ScreenAppBar::ScreenAppBar(const QString& title, QWidget* parent)
    : QWidget(parent),
      m_back(new QPushButton),
      m_title(new TextLabel(title, CustomTypography::h20b())),
      m_layout(new QHBoxLayout(this)) {
    m_back->setProperty("variant", QStringLiteral("text"));
    m_back->setFixedSize(48, 48);
    m_back->setIconSize({24, 24});
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setAccessibleName(QStringLiteral("back"));
    m_title->setWordWrap(false);
    m_layout->setContentsMargins(8, 8, 16, 8);
    m_layout->setSpacing(8);
    m_layout->addWidget(m_back);
    // The stretch of 1 gives the title the free width, which pushes the actions to the far end.
    m_layout->addWidget(m_title, 1, Qt::AlignVCenter);
    showArrow();
    connect(m_back, &QPushButton::clicked, this, &ScreenAppBar::backClicked);
}

void ScreenAppBar::setTitle(const QString& title) {
    m_title->setText(title);
}

QString ScreenAppBar::title() const {
    return m_title->text();
}

void ScreenAppBar::addAction(QWidget* action) {
    m_layout->addWidget(action, 0, Qt::AlignVCenter);
}

void ScreenAppBar::changeEvent(QEvent* event) {
    // Qt mirrors the row by itself but not the pixels of an icon, so the arrow has to be drawn
    // anew.
    if (event->type() == QEvent::LayoutDirectionChange) {
        showArrow();
    }
    QWidget::changeEvent(event);
}

// An arrow that points to the start of the reading direction.
void ScreenAppBar::showArrow() {
    // The pixmap is twice the icon size of 24, so it has the detail for a display with a pixel
    // ratio of 2, and the pen of 4 shows about 2 wide.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        QPen(QColor::fromRgba(AppColors::text), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Right to left mirrors x around the middle, 24: the tip moves from 10 to 48 - 10 = 38 and the
    // tail the other way, while the wings end at 24 in both directions.
    const qreal tip = rtl ? 38 : 10;
    const qreal tail = rtl ? 10 : 38;
    const qreal wing = rtl ? 24 : 24;
    painter.drawLine(QPointF(tip, 24), QPointF(tail, 24));
    painter.drawLine(QPointF(tip, 24), QPointF(wing, 10));
    painter.drawLine(QPointF(tip, 24), QPointF(wing, 38));
    m_back->setIcon(QIcon(pixmap));
}

// The button is made without a parent; adding it to a bar with addAction() gives it one.
QToolButton* ScreenAppBar::actionButton(const char* name, const QIcon& icon) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
