/*
 * Builds a question panel whose texts are kept as functions of the language, not as finished
 * strings. The constructor creates empty labels and buttons, then retranslate() fills them; a
 * language change runs retranslate() again on the same widgets. Either button ends the dialog
 * through finish(), with false or true.
 */
#include "view/components/confirmation_dialog.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/theme/custom_typography.h"
#include "view/theme/light_theme.h"
#include "view/widgets/text_label.h"

// The default answers are functions too, so they follow a language change just as the title does.
ConfirmationDialog::ConfirmationDialog(Text title, std::vector<Text> paragraphs, QWidget* parent)
    : ConfirmationDialog(std::move(title), std::move(paragraphs),
                         {.no = [](const AppLocalizations& t) { return t.cancel(); },
                          .yes = [](const AppLocalizations& t) { return t.yes(); }},
                         parent) {}

ConfirmationDialog::ConfirmationDialog(Text title, std::vector<Text> paragraphs, Answers answers,
                                       QWidget* parent)
    : DialogPanel(parent),
      m_titleText(std::move(title)),
      m_paragraphTexts(std::move(paragraphs)),
      m_answers(std::move(answers)),
      m_title(new TextLabel(lightTheme().textStyle(TextRole::headlineSmall))) {
    setTitle(m_title);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // The paragraphs' texts end in a line break: one empty line between them.
    column->setSpacing(qRound(CustomTypography::body50r().lineHeightPixels()));
    // One label per text, in the same order: retranslate() pairs m_paragraphs[i] with
    // m_paragraphTexts[i], so both vectors must keep equal length.
    for (std::size_t i = 0; i < m_paragraphTexts.size(); ++i) {
        auto* paragraph = new TextLabel(lightTheme().textStyle(TextRole::bodyMedium));
        m_paragraphs.push_back(paragraph);
        column->addWidget(paragraph);
    }
    column->addStretch();
    setContent(body, true);
    m_cancel = addAction(QString());
    m_yes = addAction(QString());
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(m_yes, &QPushButton::clicked, this, [this] { finish(true); });
    // Runs last because it writes to the title, the paragraphs and both buttons, which must exist
    // by then.
    retranslate();
}

void ConfirmationDialog::retranslate() {
    const auto& texts = InterfaceLanguage::texts();
    m_title->setText(m_titleText(texts));
    for (std::size_t i = 0; i < m_paragraphs.size(); ++i) {
        // Trimming drops the trailing line break, which would otherwise widen the gap that the
        // column's spacing already makes.
        m_paragraphs[i]->setText(m_paragraphTexts[i](texts).trimmed());
    }
    m_cancel->setText(m_answers.no(texts));
    m_yes->setText(m_answers.yes(texts));
}

void ConfirmationDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    DialogPanel::changeEvent(event);
}
