/*
 * Shows the reserved values as a row of line edits and tracks which of them are refused. m_message
 * and m_refused hold the refusal; setError and the edit handler change them and then call
 * showMarks, which brings the marks and the reason into step. Places in m_refused are list
 * positions and may lie beyond the last field, so they must not be used unchecked as indexes into
 * m_fields.
 */
#include "feature/server_forms/ui/reserved_text_form_field.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/error_mark.h"
#include "view/widgets/text_label.h"

ReservedTextFormField::ReservedTextFormField(
    const std::optional<std::vector<std::string>>& reserved, OnChanged onChanged, QWidget* parent)
    : QWidget(parent),
      m_error(new TextLabel(CustomTypography::body40r().withColor(AppColors::error))) {
    // showRefusals takes this name as the prefix of the message keys and reads the rest as the
    // place: "reserved1" marks place 1.
    setObjectName(QStringLiteral("reserved"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(layout);
    column->addWidget(m_error);
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->hide();
    layout->addWidget(new QLabel(InterfaceLanguage::texts().reserved()));
    // Narrow fields for a byte each; the hint of a wide script's font would widen the form.
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("reserved%1").arg(i));
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        field->setMinimumWidth(48);
        // A shorter list leaves the remaining fields empty; elements after the third are not
        // shown.
        if (reserved && i < reserved->size()) {
            field->setText(QString::fromStdString((*reserved)[i]));
        }
        // Each handler captures its own index: typing 7 in the middle field reports "7" with 1.
        connect(field, &QLineEdit::textEdited, this, [this, onChanged, i](const QString& text) {
            // The user is correcting this value; the next save looks again. The reason goes with
            // the last marked field.
            m_refused.erase(static_cast<int>(i));
            // A place without a field can't be corrected here, so such places are dropped once no
            // field is marked. With 1 and 5 refused, editing field 1 leaves only 5, which is
            // cleared together with the reason.
            if (std::none_of(m_refused.begin(), m_refused.end(),
                             [this](int place) { return place < fieldCount; })) {
                m_refused.clear();
            }
            showMarks();
            if (onChanged) {
                onChanged(text.toStdString(), static_cast<int>(i));
            }
        });
        layout->addWidget(field, 1);
        m_fields[i] = field;
    }
    // A refused row is focused as a whole; the typing starts at its first value.
    setFocusProxy(m_fields[0]);
}

void ReservedTextFormField::setError(const std::optional<QString>& message, std::set<int> refused) {
    m_message = message;
    // Without a message the given places are ignored, so a mark can't remain without its reason.
    m_refused = message ? std::move(refused) : std::set<int>{};
    showMarks();
}

void ReservedTextFormField::showMarks() {
    // The reverse also holds: a reason without any refused place is dropped.
    if (m_refused.empty()) {
        m_message.reset();
    }
    m_error->setText(m_message.value_or(QString()));
    m_error->setVisible(m_message.has_value());
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        setErrorMark(m_fields[i], isMarked(static_cast<int>(i)));
    }
}

std::optional<QString> ReservedTextFormField::error() const {
    return m_message;
}

bool ReservedTextFormField::isMarked(int index) const {
    return m_refused.contains(index);
}
