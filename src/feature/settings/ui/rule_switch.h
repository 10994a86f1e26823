#pragma once

#include <QWidget>

class SwitchButton;
class TextLabel;

// A label over a switch that shows the owner's value: a click on either emits toggled(), and the
// switch changes only when the owner sets the new value.
class RuleSwitch final : public QWidget {
    Q_OBJECT

public:
    explicit RuleSwitch(const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setValue(bool on);
    bool value() const;
    SwitchButton* switchButton() const { return m_switch; }

Q_SIGNALS:
    void toggled();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TextLabel* m_label;
    SwitchButton* m_switch;
    bool m_value = false;
};
