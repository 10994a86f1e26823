/*
 * Shows a result text beside a copy button, with the label as the only store of the text, and
 * offers a separate factory for paste buttons that hand the clipboard's text to a callback.
 */
#include "feature/developer/ui/developer_result_row.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

DeveloperResultRow::DeveloperResultRow(std::shared_ptr<GlobalKey<Messenger>> messenger,
                                       QWidget* parent)
    : QWidget(parent),
      m_messenger(std::move(messenger)),
      m_result(new QLabel),
      m_copy(new QPushButton(QStringLiteral("Copy"))) {
    m_result->setObjectName(QStringLiteral("result"));
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_copy->setObjectName(QStringLiteral("copy"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_result, 1);
    layout->addWidget(m_copy);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(result());
        // The text is already copied here; without a messenger only the notice is missing.
        if (Messenger* m = m_messenger->current()) {
            m->showSnackBar(QStringLiteral("Copied to your clipboard! - ") + result());
        }
    });
}

void DeveloperResultRow::setResult(const QString& result) {
    m_result->setText(result);
}

QString DeveloperResultRow::result() const {
    return m_result->text();
}

QPushButton* makePasteButton(QWidget* parent, std::function<void(const QString&)> paste) {
    auto* button = new QPushButton(QStringLiteral("Paste"), parent);
    // The connection owns the callback and ends with the button, so what the callback refers to
    // has to live as long as the button.
    QObject::connect(button, &QPushButton::clicked, button, [paste = std::move(paste)] {
        const QString text = QGuiApplication::clipboard()->text();
        // A clipboard without text, such as one holding an image, does not reach the callback.
        if (!text.isEmpty()) {
            paste(text);
        }
    });
    return button;
}
