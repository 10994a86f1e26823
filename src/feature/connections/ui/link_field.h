#pragma once

#include <QWidget>

class QPlainTextEdit;
class QToolButton;
class TextLabel;

// The import field of the add-server screen: a label, a text area of many lines (at most 300
// high) with a clear button (only while it holds text) and a paste button at its end, and under it
// the help text, or the error in its place.
class LinkField final : public QWidget {
    Q_OBJECT

public:
    explicit LinkField(QWidget* parent = nullptr);

    QString text() const;
    // Replaces the text; textEdited() follows, as for typing.
    void setText(const QString& text);
    // Shows the error under the field; an empty text shows the help text again.
    void setError(const QString& error);
    QString error() const { return m_error; }

    QPlainTextEdit* editor() const { return m_editor; }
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
    void showSupportingText();

    TextLabel* m_label;
    QPlainTextEdit* m_editor;
    QToolButton* m_clear;
    QToolButton* m_paste;
    TextLabel* m_supporting;
    QString m_error;
};
