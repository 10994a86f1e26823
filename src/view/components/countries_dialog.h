#pragma once

#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "view/components/country_choices.h"
#include "view/dialog/dialog_panel.h"

class QLineEdit;
class QListWidget;

// A searchable list of every country; picking one closes the dialog with its alpha-2 code in
// lower case. The search field is the title, Cancel the only action.
class CountriesDialog final : public DialogPanel {
    Q_OBJECT

public:
    explicit CountriesDialog(std::vector<CountryChoices::Entry> leading = {},
                             QWidget* parent = nullptr);

    // The chosen country's lower-case code, none when cancelled or dismissed.
    static QCoro::Task<std::optional<std::string>> openDialog(QWidget* context);
    // The same with "All (Default)" first, which gives the empty text.
    static QCoro::Task<std::optional<std::string>> openDialogWithAll(QWidget* context);

    QLineEdit* searchField() const { return m_search; }
    QListWidget* list() const { return m_list; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Picks the shown row, as a click on it does.
    void choose(int row);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showEntries();
    void retranslate();

    std::vector<CountryChoices::Entry> m_leading;
    std::vector<CountryChoices::Entry> m_countries;
    std::vector<CountryChoices::Entry> m_shown;
    QLineEdit* m_search;
    QListWidget* m_list;
    QPushButton* m_cancel;
};
