#pragma once

#include <QWidget>

#include "core/model/subscription.h"

class QToolButton;
class SwitchButton;
class TextLabel;

// One row of the subscription list: the remark (the address when there is none) on one line, the
// address under it unless there is no remark or it is a pasted list, and, for a list that is
// downloaded, the switch of its manual update. At its end the four actions of the row: QR code,
// copy, share, delete. A click on the row opens it.
class SubscriptionRow final : public QWidget {
    Q_OBJECT

public:
    explicit SubscriptionRow(Model::Subscription subscription, QWidget* parent = nullptr);

    const Model::Subscription& subscription() const { return m_subscription; }
    TextLabel* title() const { return m_title; }
    TextLabel* subtitle() const { return m_subtitle; }
    // Only for a list that is downloaded.
    SwitchButton* updateSwitch() const { return m_switch; }
    QToolButton* action(const char* name) const;

Q_SIGNALS:
    void opened();
    void manuallyUpdateToggled(bool value);
    void qrCodeClicked();
    void copyClicked();
    void shareClicked();
    void deleteClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Model::Subscription m_subscription;
    TextLabel* m_title;
    TextLabel* m_subtitle;
    SwitchButton* m_switch = nullptr;
};
