#pragma once

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "view/dialog/dialog_panel.h"

class QListWidget;
class QPushButton;

// The languages of the interface, each by its own name with its code in a column at the end; the
// current one is selected. Picking a row closes the dialog with its code, Cancel without one.
class LanguagePickerDialog final : public DialogPanel {
    Q_OBJECT

public:
    explicit LanguagePickerDialog(const std::string& current, QWidget* parent = nullptr);

    // The chosen code, none when the dialog is dismissed.
    static QCoro::Task<std::optional<std::string>> openDialog(QWidget* context,
                                                              std::string current);

    QListWidget* list() const { return m_list; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The language code of the row.
    QString code(int row) const;
    void choose(int row);

private:
    QListWidget* m_list;
    QPushButton* m_cancel = nullptr;
};
