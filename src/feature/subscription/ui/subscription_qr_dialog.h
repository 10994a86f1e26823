#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "view/dialog/dialog_panel.h"

class QToolButton;
class QrCodeView;

// The share link of a subscription as a QR code 300 wide, with a close button at the top end.
class SubscriptionQrDialog final : public DialogPanel {
    Q_OBJECT

public:
    static constexpr int codeSize = 300;

    explicit SubscriptionQrDialog(const QString& link, QWidget* parent = nullptr);

    QrCodeView* code() const { return m_code; }
    QToolButton* closeButton() const { return m_close; }

    // Shows the dialog over the window of `context`; completes when it is closed.
    static QCoro::Task<void> openDialog(QWidget* context, const QString& link);

private:
    QrCodeView* m_code;
    QToolButton* m_close;
};
