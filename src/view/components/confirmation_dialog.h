#pragma once

#include <functional>
#include <vector>

#include "view/dialog/dialog_panel.h"

class AppLocalizations;
class TextLabel;

// A question with two answers, Cancel (false) and Yes (true) unless named otherwise: a title and
// paragraphs of scrollable text, read from the language shown and read again when it changes.
class ConfirmationDialog : public DialogPanel {
    Q_OBJECT

public:
    using Text = std::function<QString(const AppLocalizations&)>;
    // The texts of the two answers.
    struct Answers {
        Text no;
        Text yes;
    };

    ConfirmationDialog(Text title, std::vector<Text> paragraphs, QWidget* parent = nullptr);
    ConfirmationDialog(Text title, std::vector<Text> paragraphs, Answers answers,
                       QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* yesButton() const { return m_yes; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    Text m_titleText;
    std::vector<Text> m_paragraphTexts;
    Answers m_answers;
    TextLabel* m_title;
    std::vector<TextLabel*> m_paragraphs;
    QPushButton* m_cancel;
    QPushButton* m_yes;
};
