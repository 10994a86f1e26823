#pragma once

#include <any>

#include <QFrame>

class QBoxLayout;
class QPushButton;
class QVBoxLayout;

// The frame of the application's dialogs, on the page-background colour: a title at the top, the
// content under it (in a scroll area when it may be long), and a row of text buttons at the end.
class DialogPanel : public QFrame {
    Q_OBJECT

public:
    explicit DialogPanel(QWidget* parent = nullptr);

    void setTitle(QWidget* title);
    void setContent(QWidget* content, bool scrollable);
    // A text button at the end of the action row.
    QPushButton* addAction(const QString& text);

    // Closes the dialog's barrier with `result`.
    void finish(std::any result);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
    QBoxLayout* m_actions;
};
