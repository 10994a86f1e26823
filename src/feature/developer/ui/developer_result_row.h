#pragma once

#include <memory>

#include <QWidget>

#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"

class QLabel;
class QPushButton;

// The result of a tester page with its copy button, which copies the result and says so in a
// snack bar: "Copied to your clipboard! - " and the result.
class DeveloperResultRow final : public QWidget {
    Q_OBJECT

public:
    explicit DeveloperResultRow(std::shared_ptr<GlobalKey<Messenger>> messenger,
                                QWidget* parent = nullptr);

    void setResult(const QString& result);
    QString result() const;
    QPushButton* copyButton() const { return m_copy; }

private:
    std::shared_ptr<GlobalKey<Messenger>> m_messenger;
    QLabel* m_result;
    QPushButton* m_copy;
};

// A button beside a field that puts the clipboard's text into it; an empty clipboard changes
// nothing.
QPushButton* makePasteButton(QWidget* parent, std::function<void(const QString&)> paste);
