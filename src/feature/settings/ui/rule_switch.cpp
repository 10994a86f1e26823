/*
 * Keeps the shown value in m_value and reports clicks without acting on them. Clicks on the switch
 * and on the rest of the widget end in the same signal, and setValue is the one way to change the
 * value.
 */
#include "feature/settings/ui/rule_switch.h"

#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "view/theme/custom_typography.h"
#include "view/widgets/switch_button.h"
#include "view/widgets/text_label.h"

RuleSwitch::RuleSwitch(const QString& label, QWidget* parent)
    : QWidget(parent),
      m_label(new TextLabel(label, CustomTypography::body50r())),
      m_switch(new SwitchButton) {
    m_label->setAlignment(Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(m_label);
    layout->addWidget(m_switch, 0, Qt::AlignHCenter);
    setCursor(Qt::PointingHandCursor);
    connect(m_switch, &SwitchButton::clicked, this, [this] {
        // A click has already flipped the button, so it is put back before the owner hears of it.
        setValue(m_value);  // the owner decides
        Q_EMIT toggled();
    });
}

void RuleSwitch::setLabel(const QString& label) {
    m_label->setText(label);
}

void RuleSwitch::setValue(bool on) {
    m_value = on;
    // Blocks the button's signals, so that setting the value in code is not reported as a change.
    const QSignalBlocker blocker(m_switch);
    m_switch->setChecked(on);
}

bool RuleSwitch::value() const {
    return m_value;
}

void RuleSwitch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT toggled();
    }
    QWidget::mouseReleaseEvent(event);
}
