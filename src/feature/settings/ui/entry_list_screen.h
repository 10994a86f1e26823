#pragma once

#include <any>
#include <exception>
#include <memory>
#include <string>

#include <QWidget>

class EntryListPage;
class Messenger;
class Navigation;
template <class T>
class GlobalKey;

// A screen over an EntryListPage: its back button pops the screen, its add, delete and switch
// actions go to the subclass, and a failed edit is logged and shown in a snack bar.
class EntryListScreen : public QWidget {
    Q_OBJECT

public:
    EntryListPage* page() const { return m_page; }

protected:
    EntryListScreen(std::shared_ptr<GlobalKey<Navigation>> navigator,
                    std::shared_ptr<GlobalKey<Messenger>> messenger, std::string loggerName,
                    std::string failurePrefix, QWidget* parent);

    virtual void add() = 0;
    virtual void remove(const std::string& id) = 0;
    virtual void setStatus(const std::string& id, bool enabled) = 0;
    // Sets the page's texts; called on every change of language.
    virtual void retranslate() = 0;

    void push(const QString& location, std::any extra = {});
    void showMessage(const QString& text);
    void showError(const std::exception& error);

    void changeEvent(QEvent* event) override;

private:
    std::shared_ptr<GlobalKey<Navigation>> m_navigator;
    std::shared_ptr<GlobalKey<Messenger>> m_messenger;
    std::string m_loggerName;
    std::string m_failurePrefix;
    EntryListPage* m_page;
};
