#pragma once

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "view/dialog/dialog_panel.h"

class QLineEdit;
class TextLabel;

// Asks for one domain, address or URL. Save checks the text with the caller's validator: an
// empty text says "Please enter a domain", a refused one shows the caller's error text.
class NetworkAddressDialog final : public DialogPanel {
    Q_OBJECT

public:
    using Validator = std::function<bool(const QString& text)>;

    NetworkAddressDialog(const QString& hint, const QString& title, QString errorText,
                         Validator validator, QWidget* parent = nullptr);

    // The text exactly as typed, none when cancelled or dismissed.
    static QCoro::Task<std::optional<QString>> show(QWidget* context, const QString& hint,
                                                    const QString& title, const QString& errorText,
                                                    Validator validator);

    QLineEdit* field() const { return m_field; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The validation message shown, empty when none.
    QString error() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onSave();

    QString m_errorText;
    Validator m_validator;
    QLineEdit* m_field;
    TextLabel* m_error;
    QPushButton* m_save;
    QPushButton* m_cancel;
};
