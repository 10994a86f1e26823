#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

class EntryListRow;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ScreenAppBar;

// The page of an editable list of entries: an app bar with an add button, and either one
// centred add button (while the list has not come or is empty) or the entries' rows. The owner
// feeds the rows and acts on the signals.
class EntryListPage final : public QWidget {
    Q_OBJECT

public:
    struct Entry {
        std::string id;
        QString title;
        bool enabled = true;
        bool deletable = true;
        QString icon;      // none when empty
        QString subtitle;  // none when empty
        bool clickable = false;
    };

    explicit EntryListPage(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setAddText(const QString& text);
    // None: the entries have not come yet.
    void setEntries(const std::optional<std::vector<Entry>>& entries);

    ScreenAppBar* appBar() const { return m_appBar; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* emptyAddButton() const { return m_emptyAdd; }
    std::vector<EntryListRow*> rows() const { return m_rows; }

Q_SIGNALS:
    void addClicked();
    void deleteClicked(const std::string& id);
    void switched(const std::string& id, bool enabled);
    void rowClicked(const std::string& id);
    void backClicked();

private:
    ScreenAppBar* m_appBar;
    QPushButton* m_addButton;
    QPushButton* m_emptyAdd;
    QStackedWidget* m_states;
    QVBoxLayout* m_rowsLayout;
    std::vector<EntryListRow*> m_rows;
};
