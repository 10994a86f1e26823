/*
 * Asks for one text in a modal dialog and finishes with it only once it passes the checks. Save
 * and Return both run onSave, which either shows a message and leaves the dialog open or closes it
 * with the text. Cancel finishes with an empty value, which show() hands on as no text.
 */
#include "feature/settings/ui/network_address_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/dialog/open_modal.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

NetworkAddressDialog::NetworkAddressDialog(const QString& hint, const QString& title,
                                           QString errorText, Validator validator, QWidget* parent)
    : DialogPanel(parent),
      m_errorText(std::move(errorText)),
      m_validator(std::move(validator)),
      m_field(new QLineEdit),
      m_error(new TextLabel(CustomTypography::body40r().withColor(AppColors::error))) {
    setTitle(new TextLabel(title, CustomTypography::h20b()));
    m_field->setPlaceholderText(hint);
    // Only a hint to input methods such as on-screen keyboards; what is accepted is decided in
    // onSave.
    m_field->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    m_error->hide();
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_field);
    layout->addWidget(m_error);
    setContent(content, false);
    const auto& texts = InterfaceLanguage::texts();
    m_cancel = addAction(texts.cancel());
    m_save = addAction(texts.save());
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish({}); });
    connect(m_save, &QPushButton::clicked, this, &NetworkAddressDialog::onSave);
    connect(m_field, &QLineEdit::returnPressed, this, &NetworkAddressDialog::onSave);
}

QCoro::Task<std::optional<QString>> NetworkAddressDialog::show(QWidget* context,
                                                               const QString& hint,
                                                               const QString& title,
                                                               const QString& errorText,
                                                               Validator validator) {
    return openModal<QString>(
        context, new NetworkAddressDialog(hint, title, errorText, std::move(validator)));
}

QString NetworkAddressDialog::error() const {
    return m_error->isHidden() ? QString() : m_error->text();
}

// The focus is requested in a later turn of the event loop, after this show event has been
// handled. With m_field as the context object, the call is dropped if the field is destroyed
// first.
void NetworkAddressDialog::showEvent(QShowEvent* event) {
    DialogPanel::showEvent(event);
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
}

// The empty text is tested first, so the validator never receives one. The message is written on
// each attempt, which also clears the error of an earlier one.
void NetworkAddressDialog::onSave() {
    const QString text = m_field->text();
    QString message;
    if (text.isEmpty()) {
        message = InterfaceLanguage::texts().pleaseEnterDomain();
    } else if (!m_validator(text)) {
        message = m_errorText;
    }
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    if (message.isEmpty()) {
        finish(text);
    }
}
