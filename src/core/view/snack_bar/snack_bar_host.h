#pragma once

#include <QTimer>
#include <QWidget>

#include "core/navigation/messenger.h"

class TextLabel;

// The snack bar of the application view: a bar on the accent colour across the bottom of its
// parent that shows one message for four seconds. A new message replaces the one shown.
class SnackBarHost final : public QWidget, public Messenger {
    Q_OBJECT

public:
    explicit SnackBarHost(QWidget* parent);

    void showSnackBar(const QString& text) override;
    const AppLocalizations& texts() const override;

    // The text of the last message shown (also after it has gone), "" before the first.
    QString lastText() const { return m_lastText; }
    bool isShowing() const { return isVisible(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    TextLabel* m_label;
    QTimer m_hide;
    QString m_lastText;
};
