/*
 * Builds one list entry from its own copy of a subscription and turns clicks into signals. The row
 * changes nothing itself: the switch and the buttons are wired straight to the row's signals, and
 * a left click on the row becomes opened, so whoever creates the row decides what happens.
 */
#include "feature/subscription/ui/subscription_row.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/text/utf16.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/switch_button.h"
#include "view/widgets/text_label.h"

namespace {

// Looks the icon up in the desktop theme and falls back to the style's standard pixmap. The name
// becomes the object name by which action() finds the button later. The button has no parent until
// it is added to the row's layout.
QToolButton* actionButton(const char* name, const QString& icon, QStyle::StandardPixmap fallback,
                          QStyle* style) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon::fromTheme(icon, style->standardIcon(fallback)));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

SubscriptionRow::SubscriptionRow(Model::Subscription subscription, QWidget* parent)
    : QWidget(parent),
      m_subscription(std::move(subscription)),
      m_title(new TextLabel(CustomTypography::body100r())),
      m_subtitle(new TextLabel(CustomTypography::body50r())) {
    setObjectName(QStringLiteral("subscriptionRow"));
    setCursor(Qt::PointingHandCursor);
    // Reads go through the member because the parameter has already been moved from.
    const auto& s = m_subscription;
    m_title->setText(toQString(s.remark.value_or(s.url)));
    m_title->setMaximumLines(1);
    m_subtitle->setText(toQString(s.url));
    m_subtitle->setMaximumLines(2);
    m_subtitle->setVisible(s.remark.has_value() && !s.url.starts_with("List"));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->addLayout(texts, 1);
    // The prefix covers both http and https. For any other text m_switch stays null, so
    // updateSwitch() has to be checked before use.
    if (s.url.starts_with("http")) {
        m_switch = new SwitchButton;
        m_switch->setObjectName(QStringLiteral("manuallyUpdate"));
        // Set before the connection below, so that showing the stored value is not reported as a
        // change by the user.
        m_switch->setChecked(s.manuallyUpdate);
        connect(m_switch, &SwitchButton::toggled, this, &SubscriptionRow::manuallyUpdateToggled);
        row->addWidget(m_switch);
    }
    QStyle* st = style();
    auto* qr = actionButton("qrCode", QStringLiteral("view-barcode-qr"),
                            QStyle::SP_FileDialogInfoView, st);
    auto* copy = actionButton("copy", QStringLiteral("edit-copy"), QStyle::SP_FileLinkIcon, st);
    auto* share = actionButton("share", QStringLiteral("send-to"), QStyle::SP_ArrowForward, st);
    auto* remove = actionButton("delete", QStringLiteral("edit-delete"), QStyle::SP_TrashIcon, st);
    for (auto* button : {qr, copy, share, remove}) {
        row->addWidget(button);
    }
    connect(qr, &QToolButton::clicked, this, &SubscriptionRow::qrCodeClicked);
    connect(copy, &QToolButton::clicked, this, &SubscriptionRow::copyClicked);
    connect(share, &QToolButton::clicked, this, &SubscriptionRow::shareClicked);
    connect(remove, &QToolButton::clicked, this, &SubscriptionRow::deleteClicked);
}

// Matches the object names given in the constructor: qrCode, copy, share and delete. Any other
// name yields null.
QToolButton* SubscriptionRow::action(const char* name) const {
    return findChild<QToolButton*>(QString::fromLatin1(name));
}

// The release has to fall inside the row, so pressing, dragging out and letting go cancels the
// click. Other mouse buttons don't open the row.
void SubscriptionRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT opened();
    }
    QWidget::mouseReleaseEvent(event);
}
