#pragma once

#include <QWidget>

#include "view/widgets/display_text.h"

class LinkEditor;
class QPlainTextEdit;
class QToolButton;
class TextLabel;

// The import field of the add-server screen: a label, a text area of many lines (at most 300
// high) with a clear button (only while it holds text) and a paste button at its end, and under it
// the help text, or the error in its place. The error goes as soon as the text changes (typing, a
// paste, a scanned link), since it spoke of the text before.
//
// A text beyond `shownLimits` (a list of many thousand links, a long base64 blob) is kept whole
// for the import while the area shows its beginning, cut with an ellipsis, and takes no typing
// until it is cleared or replaced. A paste (the button, the keyboard or a drop) that would make
// the text longer than the import takes is refused with a message, before any of it is shown.
class LinkField final : public QWidget {
    Q_OBJECT

public:
    static constexpr DisplayText::Limits shownLimits{.maxUnits = 20'000,
                                                     .maxUnbrokenUnits = 10'000};

    explicit LinkField(QWidget* parent = nullptr);

    // The whole text, also when only a part of it is shown.
    QString text() const;
    // Replaces the text; textEdited() follows, as for typing.
    void setText(const QString& text);
    // Whether the area shows only the beginning of the text.
    bool isCut() const { return m_cut; }
    // Shows the error under the field until the text changes; an empty text shows the help text
    // again.
    void setError(const QString& error);
    QString error() const { return m_error; }

    QPlainTextEdit* editor() const;
    QToolButton* clearButton() const { return m_clear; }
    QToolButton* pasteButton() const { return m_paste; }

Q_SIGNALS:
    void textEdited(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void onTextChanged();
    void onPasteClicked();
    void onTextInserted(const QString& inserted);
    // Takes a pasted text whole, or refuses it when it is over the import's limit.
    void takePasted(const QString& text);
    void showSupportingText();

    TextLabel* m_label;
    LinkEditor* m_editor;
    QToolButton* m_clear;
    QToolButton* m_paste;
    TextLabel* m_supporting;
    QString m_error;
    // The text that the error or the refused paste spoke of.
    QString m_textOfMessage;
    // The whole text while the area shows only a part of it.
    QString m_text;
    bool m_cut = false;
    bool m_refused = false;
};
