/*
 * Lets the user pick one of the supported languages in a modal list and finishes with its code.
 * Each item carries the language's name as display text and its code under codeRole: the delegate
 * paints them as two columns, and choose() reads the code back as the result. The list derives its
 * size hint from the delegate's width and the fixed row height, so the two have to agree on their
 * measures.
 */
#include "feature/settings/ui/language_picker_dialog.h"

#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/dialog/open_modal.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

namespace {

// A role above Qt::UserRole keeps the code apart from the display text and from Qt's own roles.
constexpr int codeRole = Qt::UserRole + 1;
// Used by the delegate for one row and by LanguageList for the total height.
constexpr int rowHeight = 44;
constexpr int sidePadding = 16;
constexpr int columnGap = 24;

// A row: the language's own name at the start, its code in a column of its own at the end, so
// that the codes line up whatever the length of the names.
class LanguageRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        // The style still draws the background and the selection; with the text left in, it would
        // draw the name a second time beneath the columns.
        plain.text.clear();
        const QWidget* view = option.widget;
        view->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, view);

        const QRect inner = option.rect.adjusted(sidePadding, 0, -sidePadding, 0);
        const QString code = index.data(codeRole).toString();
        // The code column is as wide as two letters m in the row's font, and sizeHint reserves the
        // same width.
        const int codeWidth = option.fontMetrics.horizontalAdvance(QStringLiteral("mm"));
        // QRect::right() is the last pixel inside, hence the + 1: with right at 283 and a width of
        // 20 the box starts at 264 and ends at 283. visualRect mirrors it for right-to-left
        // layouts.
        const QRect codeBox = QStyle::visualRect(
            option.direction, inner,
            QRect(inner.right() - codeWidth + 1, inner.top(), codeWidth, inner.height()));
        // The name gets what the code and the gap leave: of 268 pixels with a code width of 20,
        // 268 - 20 - 24 = 224. Longer names are elided.
        const QRect nameBox =
            QStyle::visualRect(option.direction, inner,
                               QRect(inner.left(), inner.top(),
                                     inner.width() - codeWidth - columnGap, inner.height()));
        // The view uses the same painter for other rows, so the pen is restored afterwards.
        painter->save();
        painter->setPen(QColor::fromRgba(AppColors::text));
        const QString name = index.data(Qt::DisplayRole).toString();
        painter->drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeading,
                          option.fontMetrics.elidedText(name, Qt::ElideRight, nameBox.width()));
        // Muted beside the name, but readable on the selection's accent.
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(QColor::fromRgba(selected ? AppColors::text : AppColors::mutedText));
        painter->drawText(codeBox, Qt::AlignVCenter | Qt::AlignHCenter, code);
        painter->restore();
    }

    // Adds up the parts that paint lays out: a name of 100 pixels and a code of 20 give 32 + 100 +
    // 24 + 20 = 176.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics& metrics = option.fontMetrics;
        const int width = 2 * sidePadding +
                          metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) +
                          columnGap + metrics.horizontalAdvance(QStringLiteral("mm"));
        return {width, rowHeight};
    }
};

// As wide as the longest row and as tall as every row, so that the dialog fits its list where
// the window has the room (the barrier keeps it inside the window, and the list scrolls then).
class LanguageList final : public QListWidget {
public:
    // Room for the scroll bar is counted even when none shows, so its appearance does not narrow
    // the rows and elide the longest name.
    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        return {sizeHintForColumn(0) + frame + verticalScrollBar()->sizeHint().width(),
                count() * rowHeight + frame};
    }
};

}  // namespace

LanguagePickerDialog::LanguagePickerDialog(const std::string& current, QWidget* parent)
    : DialogPanel(parent), m_list(new LanguageList) {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    setTitle(new TextLabel(texts.language(), CustomTypography::h20b()));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(new LanguageRowDelegate(m_list));
    m_list->setUniformItemSizes(true);
    // Giving the list as parent also appends the item. When no code equals `current`, this loop
    // selects nothing.
    for (const std::string& code : AppLanguage::supportedCodes()) {
        auto* item = new QListWidgetItem(AppLanguage::languageName(code), m_list);
        item->setData(codeRole, QString::fromStdString(code));
        if (code == current) {
            m_list->setCurrentItem(item);
        }
    }
    setContent(m_list, false);
    m_cancel = addAction(texts.cancel());
    // An empty std::any stands for no choice.
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(std::any()); });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(m_list->row(item)); });
    // Activation covers the keyboard, such as Enter on the current row.
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { choose(m_list->row(item)); });
}

QCoro::Task<std::optional<std::string>> LanguagePickerDialog::openDialog(QWidget* context,
                                                                         std::string current) {
    return openModal<std::string>(context, new LanguagePickerDialog(current));
}

// item() returns null for a row outside the list, which gives an empty code here and leaves the
// dialog open in choose().
QString LanguagePickerDialog::code(int row) const {
    const auto* item = m_list->item(row);
    return item ? item->data(codeRole).toString() : QString();
}

void LanguagePickerDialog::choose(int row) {
    if (const auto* item = m_list->item(row)) {
        // The result has to be a std::string, the type openDialog asks openModal for.
        finish(item->data(codeRole).toString().toStdString());
    }
}
