#pragma once

#include <QWidget>

class CountryIcon;
class QPushButton;
class SwitchButton;
class TextLabel;

// One row of the rule and check-site lists: the entry (at most two lines), a delete button when
// the entry may be deleted, and its on/off switch.
class EntryListRow final : public QWidget {
    Q_OBJECT

public:
    EntryListRow(const QString& title, bool enabled, bool deletable, QWidget* parent = nullptr);

    // A picture at the start (a resource path) and a line under the title.
    void setIcon(const QString& image);
    void setSubtitle(const QString& subtitle);
    // Makes a click on the row emit clicked().
    void setClickable(bool clickable);

    QString title() const;
    QPushButton* deleteButton() const { return m_delete; }
    SwitchButton* switchButton() const { return m_switch; }

Q_SIGNALS:
    void deleteClicked();
    void switched(bool enabled);
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CountryIcon* m_icon = nullptr;
    TextLabel* m_subtitle = nullptr;
    bool m_clickable = false;
    TextLabel* m_title;
    QPushButton* m_delete = nullptr;
    SwitchButton* m_switch;
};
