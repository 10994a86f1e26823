#include "feature/settings/ui/entry_list_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

#include "core/view/theme/app_colors.h"
#include "core/view/theme/custom_typography.h"
#include "core/view/widgets/switch_button.h"
#include "core/view/widgets/text_label.h"

namespace {

QIcon deleteIcon() {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        QPen(QColor::fromRgba(AppColors::error), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A bin: the lid, its handle and the body.
    painter.drawLine(QPointF(12, 14), QPointF(36, 14));
    painter.drawLine(QPointF(20, 9), QPointF(28, 9));
    painter.drawRoundedRect(QRectF(15, 18, 18, 22), 3, 3);
    return QIcon(pixmap);
}

}  // namespace

EntryListRow::EntryListRow(const QString& title, bool enabled, bool deletable, QWidget* parent)
    : QWidget(parent),
      m_title(new TextLabel(title, CustomTypography::body100r())),
      m_switch(new SwitchButton) {
    m_title->setMaximumLines(2);
    m_switch->setChecked(enabled);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(8);
    layout->addWidget(m_title, 1, Qt::AlignVCenter);
    if (deletable) {
        m_delete = new QPushButton;
        m_delete->setProperty("variant", QStringLiteral("text"));
        m_delete->setIcon(deleteIcon());
        m_delete->setIconSize({24, 24});
        m_delete->setFixedSize(48, 48);
        m_delete->setAccessibleName(QStringLiteral("delete"));
        layout->addWidget(m_delete, 0, Qt::AlignVCenter);
        connect(m_delete, &QPushButton::clicked, this, &EntryListRow::deleteClicked);
    }
    layout->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(m_switch, &SwitchButton::clicked, this,
            [this] { Q_EMIT switched(m_switch->isChecked()); });
}

QString EntryListRow::title() const {
    return m_title->text();
}

void EntryListRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(AppColors::outline), 1));
    painter.setBrush(QColor::fromRgba(AppColors::surface));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
