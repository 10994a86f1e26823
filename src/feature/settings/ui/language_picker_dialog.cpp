#include "feature/settings/ui/language_picker_dialog.h"

#include <QListWidget>

#include "core/view/dialog/open_modal.h"
#include "core/view/theme/custom_typography.h"
#include "core/view/widgets/text_label.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

namespace {

constexpr int codeRole = Qt::UserRole + 1;

}  // namespace

LanguagePickerDialog::LanguagePickerDialog(const std::string& current, QWidget* parent)
    : DialogPanel(parent), m_list(new QListWidget) {
    setTitle(new TextLabel(InterfaceLanguage::texts().language(), CustomTypography::h20b()));
    m_list->setFrameShape(QFrame::NoFrame);
    for (const std::string& code : AppLanguage::supportedCodes()) {
        auto* item = new QListWidgetItem(
            AppLanguage::languageName(code) + QStringLiteral("\t") + QString::fromStdString(code),
            m_list);
        item->setData(codeRole, QString::fromStdString(code));
        item->setSizeHint({0, 44});
        if (code == current) {
            m_list->setCurrentItem(item);
        }
    }
    setContent(m_list, false);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { choose(m_list->row(item)); });
}

QCoro::Task<std::optional<std::string>> LanguagePickerDialog::openDialog(QWidget* context,
                                                                         std::string current) {
    return openModal<std::string>(context, new LanguagePickerDialog(current));
}

void LanguagePickerDialog::choose(int row) {
    if (const auto* item = m_list->item(row)) {
        finish(item->data(codeRole).toString().toStdString());
    }
}
