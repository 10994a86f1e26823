#include "feature/server_forms/ui/reserved_text_form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

ReservedTextFormField::ReservedTextFormField(
    const std::optional<std::vector<std::string>>& reserved, OnChanged onChanged, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reserved"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(InterfaceLanguage::texts().reserved()));
    // Narrow fields for a byte each; the hint of a wide script's font would widen the form.
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("reserved%1").arg(i));
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        field->setMinimumWidth(48);
        if (reserved && i < reserved->size()) {
            field->setText(QString::fromStdString((*reserved)[i]));
        }
        connect(field, &QLineEdit::textEdited, this, [onChanged, i](const QString& text) {
            if (onChanged) {
                onChanged(text.toStdString(), static_cast<int>(i));
            }
        });
        layout->addWidget(field, 1);
        m_fields[i] = field;
    }
}
