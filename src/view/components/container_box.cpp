/*
 * Puts one widget into a padded box and paints the rounded background itself. Adding the child to
 * the layout makes the box its parent, so the box deletes it.
 */
#include "view/components/container_box.h"

#include <QPainter>
#include <QVBoxLayout>

#include "view/theme/app_colors.h"

ContainerBox::ContainerBox(QWidget* child, QWidget* parent) : QFrame(parent), m_child(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(child);
}

void ContainerBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(AppColors::surface));
    painter.drawRoundedRect(rect(), 10, 10);
}
