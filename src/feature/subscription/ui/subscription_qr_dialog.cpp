/*
 * Puts the QR code of a link into a modal panel whose title area holds nothing but a close button.
 * openDialog creates the panel, hands it to openModal and stays suspended until the modal ends,
 * which the button brings about through finish.
 */
#include "feature/subscription/ui/subscription_qr_dialog.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

#include "view/components/qr_code_view.h"
#include "view/dialog/open_modal.h"

SubscriptionQrDialog::SubscriptionQrDialog(const QString& link, QWidget* parent)
    : DialogPanel(parent), m_code(new QrCodeView(link, codeSize)), m_close(new QToolButton) {
    setObjectName(QStringLiteral("subscriptionQrDialog"));
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setIcon(QIcon::fromTheme(QStringLiteral("window-close"),
                                      style()->standardIcon(QStyle::SP_TitleBarCloseButton)));
    m_close->setAutoRaise(true);
    auto* top = new QWidget;
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch takes all spare width, so the button sits at the trailing end and changes sides
    // in a right-to-left layout.
    row->addStretch();
    row->addWidget(m_close);
    setTitle(top);
    setContent(m_code, false);
    connect(m_close, &QToolButton::clicked, this, [this] { finish(true); });
}

QCoro::Task<void> SubscriptionQrDialog::openDialog(QWidget* context, const QString& link) {
    QCoro::Task<std::optional<bool>> shown =
        openModal<bool>(context, new SubscriptionQrDialog(link));
    // The answer is dropped: a caller learns that the dialog has ended, not how.
    co_await shown;
}
