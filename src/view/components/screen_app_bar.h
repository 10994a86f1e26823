#pragma once

#include <QWidget>

class QHBoxLayout;
class QIcon;
class QPushButton;
class QToolButton;
class TextLabel;

// The bar over a pushed screen: a back button at the start, the title, and the screen's own
// actions at the end. The back button emits backClicked(); the screen decides what it does.
class ScreenAppBar final : public QWidget {
    Q_OBJECT

public:
    explicit ScreenAppBar(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Adds a button at the end of the bar.
    void addAction(QWidget* action);
    // A flat icon button as the bar's actions look, named for tests and style sheets.
    static QToolButton* actionButton(const char* name, const QIcon& icon);
    QPushButton* backButton() const { return m_back; }

Q_SIGNALS:
    void backClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showArrow();

    QPushButton* m_back;
    TextLabel* m_title;
    QHBoxLayout* m_layout;
};
