#pragma once

#include <QWidget>

struct Message;
class QStringListModel;

// The messages of the core's web socket as they arrive, newest on top: row i reads
// "i: " and the message's data as text.
class MessageStreamWidget final : public QWidget {
    Q_OBJECT

public:
    explicit MessageStreamWidget(QWidget* parent = nullptr);

    void onMessage(const Message& message);
    QStringList rows() const;

private:
    QStringList m_data;
    QStringListModel* m_rows;
};
