/*
 * Lays out one list row from left to right: optional picture, texts, optional delete button,
 * switch. The picture and the subtitle are made only when first set, so the position of the text
 * column in the layout depends on whether a picture exists. User actions leave as signals, and the
 * frame behind the children is painted by hand.
 */
#include "feature/settings/ui/entry_list_row.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "view/components/country_icon.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/switch_button.h"
#include "view/widgets/text_label.h"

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
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    layout->addLayout(texts, 1);
    // Without this branch m_delete stays null, so deleteButton() returns null for an entry that
    // can't be deleted.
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
    // The row keeps no copy of the state; it reads the switch at the moment of the click.
    connect(m_switch, &SwitchButton::clicked, this,
            [this] { Q_EMIT switched(m_switch->isChecked()); });
}

void EntryListRow::setIcon(const QString& image) {
    // Later calls reuse the widget and only change its image. The first one inserts it at position
    // 0, which moves the text column from 0 to 1.
    if (!m_icon) {
        m_icon = new CountryIcon(image);
        static_cast<QHBoxLayout*>(layout())->insertWidget(0, m_icon, 0, Qt::AlignVCenter);
    }
    m_icon->setImage(image);
}

void EntryListRow::setSubtitle(const QString& subtitle) {
    if (!m_subtitle) {
        m_subtitle = new TextLabel(CustomTypography::body50r().withColor(AppColors::mutedText));
        // The text column is item 1 behind a picture and item 0 without one. The cast relies on
        // this, so anything else inserted before the texts has to be counted here too.
        auto* texts = static_cast<QVBoxLayout*>(layout()->itemAt(m_icon ? 1 : 0)->layout());
        texts->addWidget(m_subtitle);
    }
    m_subtitle->setText(subtitle);
}

void EntryListRow::setClickable(bool clickable) {
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void EntryListRow::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the row, after dragging off it, is no click. A left press on the delete
    // button is taken by that button and doesn't end up here.
    if (m_clickable && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
    QWidget::mouseReleaseEvent(event);
}

QString EntryListRow::title() const {
    return m_title->text();
}

void EntryListRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(AppColors::outline), 1));
    painter.setBrush(QColor::fromRgba(AppColors::surface));
    // The 1-pixel pen is centred on the path, so the half-pixel inset keeps the line whole: at
    // width 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
