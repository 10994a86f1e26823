#pragma once

#include <QWidget>

class SwitchButton;
class TextLabel;

// A switch row inside a bordered frame: the title in body100r, an optional subtitle under it
// (body50r, muted, justified), the switch at the end. Flipping the switch or clicking the row
// emits toggled() with the opposite of the value shown, and shows it.
class BorderedSwitchListTile final : public QWidget {
    Q_OBJECT

public:
    BorderedSwitchListTile(const QString& title, const QString& subtitle, bool value,
                           QWidget* parent = nullptr);

    bool value() const;
    // Shows `value` without emitting toggled().
    void setValue(bool value);
    void setTitle(const QString& title);
    // An empty subtitle shows the title alone.
    void setSubtitle(const QString& subtitle);
    SwitchButton* switchButton() const { return m_switch; }

Q_SIGNALS:
    void toggled(bool value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* m_title;
    TextLabel* m_subtitle;
    SwitchButton* m_switch;
};
