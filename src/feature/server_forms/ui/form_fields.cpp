/*
 * Creates the captioned text inputs that the protocol views share. The ready-made fields go
 * through text(), which builds the FormTextField and gives it its object name.
 * ProtocolFormView::showRefusals looks messages up by that name, so the names given here must
 * equal the message keys. The fields start without a parent and get one from the layout that takes
 * them in.
 */
#include "feature/server_forms/ui/form_fields.h"

#include <utility>

#include <QGuiApplication>

#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

namespace FormFields {

// AlignAbsolute keeps Qt from mirroring the flag by itself, so the side is picked here from the
// application's direction.
Qt::Alignment captionAlignment() {
    return Qt::AlignAbsolute | Qt::AlignVCenter |
           (QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
}

FormTextField* text(const QString& label, const char* name, const std::optional<std::string>& text,
                    FormTextField::OnChanged onChanged, FormTextField::Options options) {
    auto* field = new FormTextField(label, text, std::move(onChanged), std::move(options));
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

FormTextField* address(const std::optional<std::string>& value,
                       FormTextField::OnChanged onChanged) {
    return text(InterfaceLanguage::texts().address(), "address", value, std::move(onChanged));
}

FormTextField* port(const std::optional<std::string>& value, FormTextField::OnChanged onChanged) {
    return text(InterfaceLanguage::texts().port(), "port", value, std::move(onChanged),
                {.numeric = true});
}

FormTextField* password(const std::optional<std::string>& value,
                        FormTextField::OnChanged onChanged) {
    return text(InterfaceLanguage::texts().password(), "password", value, std::move(onChanged),
                {.obscured = true});
}

FormTextField* remark(const std::optional<std::string>& value, FormTextField::OnChanged onChanged) {
    return text(InterfaceLanguage::texts().remark(), "remark", value, std::move(onChanged));
}

}  // namespace FormFields
