/*
 * Joins a title, an optional subtitle and a switch into a framed row that works as one large
 * switch. The switch holds the only copy of the value: value() reads it there and setValue()
 * writes it there. A left click on the row is passed to the switch as a click, so both ways of
 * flipping it reach toggled() through the same connection.
 */
#include "view/components/bordered_switch_list_tile.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "view/components/bordered_frame.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/switch_button.h"
#include "view/widgets/text_label.h"

BorderedSwitchListTile::BorderedSwitchListTile(const QString& title, const QString& subtitle,
                                               bool value, QWidget* parent)
    : QWidget(parent),
      m_title(new TextLabel(title, CustomTypography::body100r())),
      m_subtitle(
          new TextLabel(subtitle, CustomTypography::body50r().withColor(AppColors::mutedText))),
      m_switch(new SwitchButton) {
    m_subtitle->setAlignment(Qt::AlignJustify);
    m_subtitle->setVisible(!subtitle.isEmpty());
    m_switch->setChecked(value);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch();
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addStretch();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(16);
    row->addLayout(texts, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(m_switch, &SwitchButton::clicked, this, &BorderedSwitchListTile::toggled);
}

bool BorderedSwitchListTile::value() const {
    return m_switch->isChecked();
}

void BorderedSwitchListTile::setValue(bool value) {
    // The switch is silent for all its listeners until this returns, so an owner may write its
    // stored value back from a toggled() handler without starting a loop.
    const QSignalBlocker blocker(m_switch);
    m_switch->setChecked(value);
}

void BorderedSwitchListTile::setTitle(const QString& title) {
    m_title->setText(title);
}

void BorderedSwitchListTile::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    // The label is hidden while there is no subtitle, so new text has to bring it back.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void BorderedSwitchListTile::mousePressEvent(QMouseEvent* event) {
    // Accepting the left press makes the row receive the matching release; other buttons are left
    // to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void BorderedSwitchListTile::mouseReleaseEvent(QMouseEvent* event) {
    // The release arrives here even when the pointer has left the row, so a press dragged outside
    // and let go there changes nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_switch->click();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void BorderedSwitchListTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    BorderedFrame::paint(painter, rect());
}
