#pragma once

#include <QWidget>

class QPushButton;
class SwitchButton;
class TextLabel;

// One row of the rule and check-site lists: the entry (at most two lines), a delete button when
// the entry may be deleted, and its on/off switch.
class EntryListRow final : public QWidget {
    Q_OBJECT

public:
    EntryListRow(const QString& title, bool enabled, bool deletable, QWidget* parent = nullptr);

    QString title() const;
    QPushButton* deleteButton() const { return m_delete; }
    SwitchButton* switchButton() const { return m_switch; }

Q_SIGNALS:
    void deleteClicked();
    void switched(bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* m_title;
    QPushButton* m_delete = nullptr;
    SwitchButton* m_switch;
};
