/*
 * Stacks a label, a line edit and a message in one column and forwards text to and from the edit.
 * A message lives in two places, the text under the edit and a mark on the edit itself, so
 * setError updates both together.
 */
#include "feature/profile/ui/profile_text_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/error_mark.h"
#include "view/widgets/text_label.h"

TextStyle ProfileTextField::errorStyle() {
    return CustomTypography::body40r().withColor(AppColors::error);
}

ProfileTextField::ProfileTextField(Echo echo, QWidget* parent)
    : QWidget(parent),
      m_label(new TextLabel(CustomTypography::body50r())),
      m_edit(new QLineEdit),
      m_error(new TextLabel(errorStyle())) {
    if (echo == Echo::hidden) {
        m_edit->setEchoMode(QLineEdit::Password);
    }
    // A hidden widget takes no room in the layout, so the field starts only as tall as its label
    // and edit.
    m_error->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(m_error);
}

void ProfileTextField::setLabel(const QString& label) {
    m_label->setText(label);
    m_edit->setAccessibleName(label);
}

QString ProfileTextField::text() const {
    return m_edit->text();
}

void ProfileTextField::setText(const QString& text) {
    m_edit->setText(text);
}

void ProfileTextField::setError(const std::optional<QString>& message) {
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    setErrorMark(m_edit, message.has_value());
}

// Reads the edit's property, not the label's visibility: Qt reports a child as not visible while
// its parent is hidden, which would lose the message of a field on a page not shown.
std::optional<QString> ProfileTextField::error() const {
    return m_edit->property("error").toBool() ? std::optional(m_error->text()) : std::nullopt;
}
