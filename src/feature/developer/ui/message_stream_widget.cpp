/*
 * Shows incoming messages in a read-only list. m_data keeps the bare texts, newest first, and the
 * model holds the same texts with their row numbers, rebuilt on each message.
 */
#include "feature/developer/ui/message_stream_widget.h"

#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

#include "base/errors/errors.h"
#include "shared_channel/message.h"

MessageStreamWidget::MessageStreamWidget(QWidget* parent)
    : QWidget(parent), m_rows(new QStringListModel(this)) {
    auto* view = new QListView;
    view->setModel(m_rows);
    view->setWordWrap(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
}

// After "a" and then "b" the rows read "0: b" and "1: a". A message whose data gives a FormatError
// still takes a row, with a placeholder text; other exceptions pass to the caller.
void MessageStreamWidget::onMessage(const Message& message) {
    QString text;
    try {
        text = QString::fromStdString(message.dataToString());
    } catch (const FormatError&) {
        text = QStringLiteral("<no data>");
    }
    m_data.prepend(text);
    // Every row's number changes when one comes in on top.
    QStringList rows;
    rows.reserve(m_data.size());
    for (qsizetype i = 0; i < m_data.size(); ++i) {
        rows.append(QString::number(i) + QStringLiteral(": ") + m_data[i]);
    }
    m_rows->setStringList(rows);
}

QStringList MessageStreamWidget::rows() const {
    return m_rows->stringList();
}
