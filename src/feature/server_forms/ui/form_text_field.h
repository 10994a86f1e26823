#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

class QLabel;
class QLineEdit;
class TextLabel;

// A captioned text input of the server form. It shows its initial text once and then keeps its
// own editing text; every edit by the user reports the whole text. No validator, no formatter:
// what the user types is stored as typed. A save that refuses the field marks it with the reason
// below it, until the user edits it.
class FormTextField final : public QWidget {
    Q_OBJECT

public:
    using OnChanged = std::function<void(const std::string& text)>;

    struct Options {
        bool obscured = false;  // passwords and keys: the typed text is hidden
        bool numeric = false;   // asks for a numeric keyboard; any text can still be typed
        QString hint;
    };

    FormTextField(const QString& label, const std::optional<std::string>& initialText,
                  OnChanged onChanged, Options options, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QString label() const;
    // The reason the field was refused; none clears the mark.
    void setError(const std::optional<QString>& message);
    std::optional<QString> error() const;

private:
    QLabel* m_label;
    QLineEdit* m_edit;
    TextLabel* m_error;
};
