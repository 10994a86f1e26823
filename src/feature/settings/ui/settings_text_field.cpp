/*
 * A labelled line edit that filters what the user types before reporting it. Each edit goes
 * through onEdited, which with a range strips and formats the text, writes any correction back
 * into the field, and then hands the result to the callback. The last accepted text is kept as the
 * old value for the next edit.
 */
#include "feature/settings/ui/settings_text_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

// The initial text counts as accepted as it stands, without passing the range formatter.
SettingsTextField::SettingsTextField(const QString& initialText, std::optional<Range> range,
                                     OnChanged onChanged, QWidget* parent)
    : QWidget(parent),
      m_range(range),
      m_onChanged(std::move(onChanged)),
      m_accepted(initialText),
      m_label(new TextLabel(CustomTypography::body50r())),
      m_edit(new QLineEdit(initialText)),
      m_explanation(new TextLabel(CustomTypography::body40r().withColor(AppColors::mutedText))) {
    if (m_range) {
        m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    m_explanation->setMaximumLines(2);
    m_explanation->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(m_explanation);
    // textEdited fires only for the user's edits, so the setText in onEdited does not call it
    // again.
    connect(m_edit, &QLineEdit::textEdited, this, &SettingsTextField::onEdited);
}

void SettingsTextField::setLabel(const QString& label) {
    m_label->setText(label);
    m_edit->setAccessibleName(label);
}

void SettingsTextField::setHint(const QString& hint) {
    m_edit->setPlaceholderText(hint);
}

void SettingsTextField::setExplanation(const QString& text) {
    m_explanation->setText(text);
    // A hidden label takes no room in the layout.
    m_explanation->setVisible(!text.isEmpty());
}

QString SettingsTextField::text() const {
    return m_edit->text();
}

void SettingsTextField::onEdited(const QString& typed) {
    QString text = typed;
    if (m_range) {
        // Runs before the range formatter, so "1a2" reaches it as "12".
        if (m_range->digitsOnly) {
            text.removeIf([](QChar c) { return !c.isDigit(); });
        }
        const NumericRangeFormatter formatter(m_range->min, m_range->max);
        const int cursor = static_cast<int>(m_edit->cursorPosition());
        const TextEditValue result = formatter.formatEditUpdate(
            {m_accepted.toStdString(), cursor, cursor}, {text.toStdString(), cursor, cursor});
        text = QString::fromStdString(result.text);
        // setText moves the cursor to the end, so text that needed no correction is left alone.
        if (text != typed) {
            m_edit->setText(text);
        }
    }
    m_accepted = text;
    if (m_onChanged) {
        m_onChanged(text);
    }
}
