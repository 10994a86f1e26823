/*
 * Puts a caption, a line edit and an initially hidden reason in one column and passes the user's
 * edits to the callback. The refusal has no member of its own: setError writes it to the reason
 * label and the edit's mark, and error() reads it back from there.
 */
#include "feature/server_forms/ui/form_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "feature/server_forms/ui/form_fields.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/error_mark.h"
#include "view/widgets/text_label.h"

FormTextField::FormTextField(const QString& label, const std::optional<std::string>& initialText,
                             OnChanged onChanged, Options options, QWidget* parent)
    : QWidget(parent),
      m_label(new QLabel(label)),
      m_edit(new QLineEdit),
      m_error(new TextLabel(CustomTypography::body40r().withColor(AppColors::error))) {
    // Adding the three widgets to this layout makes the field their parent and owner.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(m_error);
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->hide();
    m_label->setBuddy(m_edit);
    // A refused field is focused as a whole; the typing belongs in its edit.
    setFocusProxy(m_edit);
    m_label->setAlignment(FormFields::captionAlignment());
    // An absent text and an empty one look the same here.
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
            [this, onChanged = std::move(onChanged)](const QString& text) {
                // The user is correcting it; the next save looks again.
                setError(std::nullopt);
                // The mark is already cleared at this point, so an error set from within the
                // callback stays.
                if (onChanged) {
                    onChanged(text.toStdString());
                }
            });
}

QString FormTextField::label() const {
    return m_label->text();
}

void FormTextField::setError(const std::optional<QString>& message) {
    // Typing in an unmarked field comes through here with no message at every keystroke and
    // returns at once, as none equals none.
    if (error() == message) {
        return;
    }
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    setErrorMark(m_edit, message.has_value());
}

// The "error" property decides whether there is a reason; the label's text alone does not, since
// it is merely empty after a clear.
std::optional<QString> FormTextField::error() const {
    return m_edit->property("error").toBool() ? std::optional(m_error->text()) : std::nullopt;
}
