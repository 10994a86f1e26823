#pragma once

#include <optional>

#include <QWidget>

#include "view/theme/text_style.h"

class QLineEdit;
class TextLabel;

// A labelled text field of the account forms with its validation message under it.
class ProfileTextField final : public QWidget {
    Q_OBJECT

public:
    enum class Echo { normal, hidden };

    explicit ProfileTextField(Echo echo = Echo::normal, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString text() const;
    void setText(const QString& text);
    // Shows the message under the field; none hides it.
    void setError(const std::optional<QString>& message);
    std::optional<QString> error() const;

    QLineEdit* edit() const { return m_edit; }

    // A message's face: the body's small text in the error colour.
    static TextStyle errorStyle();

private:
    TextLabel* m_label;
    QLineEdit* m_edit;
    TextLabel* m_error;
};
