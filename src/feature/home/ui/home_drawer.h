#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class QPushButton;
class QVBoxLayout;
class TextLabel;

// The side panel of the home screen: the logo and name, the eleven entries and the version. Each
// entry runs its action; `closed` asks the shell to close a slide-in panel (the fixed panel of the
// wide layout ignores it).
class HomeDrawer final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const QString& location)> open;
        // "tcp", "ping" or "http".
        std::function<void(const std::string& mode)> runTest;
        std::function<void()> resetNetwork;
        std::function<void()> rateApp;
        std::function<void()> startTutorial;
        std::function<void(const QString& text)> copy;
    };

    HomeDrawer(Actions actions, QString version, QString lanLine, QWidget* parent = nullptr);

    // The LAN proxy line, which is known only after a look-up: an empty one takes the entry away.
    void setLanLine(const QString& line);

    // The entries in the order they stand, the LAN line last when there is one.
    const std::vector<QPushButton*>& entries() const { return m_entries; }

Q_SIGNALS:
    void closed();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The entries before the LAN line.
    static constexpr std::size_t fixedEntries = 10;

    void addEntry(std::function<void()> action);
    void retranslate();

    Actions m_actions;
    QString m_version;
    QString m_lanLine;
    QVBoxLayout* m_list;
    std::vector<QPushButton*> m_entries;
    TextLabel* m_versionLabel;
    TextLabel* m_madeLabel;
};
