#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "core/formatter/numeric_range_formatter.h"

class QLineEdit;
class TextLabel;

// A labelled text field of the settings screen. With a range, a typed number beyond a bound
// becomes that bound and text that is no number is refused; `digitsOnly` first drops every
// character that is no digit. The callback gets the whole text after every edit.
class SettingsTextField final : public QWidget {
    Q_OBJECT

public:
    struct Range {
        double min;
        double max;
        bool digitsOnly = false;
    };
    using OnChanged = std::function<void(const QString& text)>;

    SettingsTextField(const QString& initialText, std::optional<Range> range, OnChanged onChanged,
                      QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setHint(const QString& hint);
    // Text shown under the field, at most two lines; empty hides it.
    void setExplanation(const QString& text);

    QString text() const;
    QLineEdit* edit() const { return m_edit; }

private:
    void onEdited(const QString& text);

    std::optional<Range> m_range;
    OnChanged m_onChanged;
    QString m_accepted;
    TextLabel* m_label;
    QLineEdit* m_edit;
    TextLabel* m_explanation;
};
