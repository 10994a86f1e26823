#include "feature/server_forms/ui/form_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "feature/server_forms/ui/form_fields.h"

FormTextField::FormTextField(const QString& label, const std::optional<std::string>& initialText,
                             OnChanged onChanged, Options options, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label)), m_edit(new QLineEdit) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    m_label->setBuddy(m_edit);
    m_label->setAlignment(FormFields::captionAlignment());
    m_edit->setText(QString::fromStdString(initialText.value_or("")));
    m_edit->setPlaceholderText(options.hint);
    if (options.obscured) {
        m_edit->setEchoMode(QLineEdit::Password);
    }
    if (options.numeric) {
        m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    // textEdited, not textChanged: only the user's edits are reports.
    connect(m_edit, &QLineEdit::textEdited, this,
            [onChanged = std::move(onChanged)](const QString& text) {
                if (onChanged) {
                    onChanged(text.toStdString());
                }
            });
}

QString FormTextField::label() const {
    return m_label->text();
}
