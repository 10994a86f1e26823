/*
 * Shows a searchable country list and returns the code of the chosen row. retranslate() rebuilds
 * m_countries in the interface's language, showEntries() filters it by the search text into
 * m_shown and refills the list, and choose() turns a row number back into a code through m_shown.
 * Rows of m_list and elements of m_shown therefore have to match one to one. The delegate paints a
 * row from the name and code stored in its item.
 */
#include "view/components/countries_dialog.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "core/utils/utils.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/dialog/open_modal.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"

namespace {

constexpr int rowHeight = 64;
constexpr int flagSize = 40;
// Item data slot for the alpha-2 code: showEntries() writes it, the delegate reads it for both the
// flag and the second line.
constexpr int codeRole = Qt::UserRole + 1;

// A row: the flag in a circle, the name on one line and the code under it.
class CountryRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), rowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
            painter->fillRect(option.rect, QColor::fromRgba(AppColors::surface));
        }
        // Painter coordinates are not mirrored for right-to-left layouts, so the flag and the text
        // change sides by hand.
        const bool rtl = option.direction == Qt::RightToLeft;
        const QRect box = option.rect.adjusted(16, 0, -16, 0);
        // In a row 64 high that starts at y = 0 the integer centre is 31, so the flag covers 11 to
        // 50.
        const QRect flag(rtl ? box.right() - flagSize : box.left(), box.center().y() - flagSize / 2,
                         flagSize, flagSize);
        QPainterPath circle;
        circle.addEllipse(QRectF(flag));
        painter->setClipPath(circle);
        const QPixmap picture(
            Utils::getCountryImage(index.data(codeRole).toString().toLower().toStdString()));
        painter->drawPixmap(flag, picture.scaled(flag.size(), Qt::KeepAspectRatioByExpanding,
                                                 Qt::SmoothTransformation));
        // Without this the texts below would be clipped to the flag's circle and vanish.
        painter->setClipping(false);

        // The flag's 40 pixels and a gap of 16 come off the side the flag is on. A row of 64
        // leaves 48 for the text: the upper 24 for the name, the lower 24 for the code.
        const QRect text =
            rtl ? box.adjusted(0, 8, -(flagSize + 16), -8) : box.adjusted(flagSize + 16, 8, 0, -8);
        const Qt::Alignment align = Qt::AlignLeading;
        QFont titleFont = CustomTypography::body100r().font(option.font);
        painter->setFont(titleFont);
        painter->setPen(QColor::fromRgba(AppColors::text));
        const QRect titleRect(text.left(), text.top(), text.width(), text.height() / 2);
        painter->drawText(titleRect, static_cast<int>(align | Qt::AlignVCenter),
                          QFontMetrics(titleFont).elidedText(index.data().toString(),
                                                             Qt::ElideRight, titleRect.width()));
        QFont codeFont = CustomTypography::body50r().font(option.font);
        painter->setFont(codeFont);
        painter->setPen(QColor::fromRgba(AppColors::mutedText));
        const QRect codeRect(text.left(), text.center().y(), text.width(), text.height() / 2);
        painter->drawText(codeRect, static_cast<int>(align | Qt::AlignVCenter),
                          index.data(codeRole).toString());
        painter->restore();
    }
};

}  // namespace

CountriesDialog::CountriesDialog(std::vector<CountryChoices::Entry> leading, QWidget* parent)
    : DialogPanel(parent),
      m_leading(std::move(leading)),
      m_search(new QLineEdit),
      m_list(new QListWidget) {
    setTitle(m_search);
    m_list->setItemDelegate(new CountryRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Holds because the delegate gives every row the same height; the list need not measure each
    // one.
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    setContent(m_list, false);
    m_cancel = addAction(QString());
    retranslate();

    connect(m_search, &QLineEdit::textChanged, this, [this] { showEntries(); });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { choose(m_list->row(item)); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish({}); });
}

QCoro::Task<std::optional<std::string>> CountriesDialog::openDialog(QWidget* context) {
    return openModal<std::string>(context, new CountriesDialog);
}

// The name given here lasts only until the constructor's retranslate(), which recognises the entry
// by its empty code and names it again.
QCoro::Task<std::optional<std::string>> CountriesDialog::openDialogWithAll(QWidget* context) {
    return openModal<std::string>(
        context, new CountriesDialog({{InterfaceLanguage::texts().routeAll().toStdString(), ""}}));
}

// Looks the row up in m_shown, not in m_countries, because a search leaves rows out. Numbers out
// of range are ignored, such as the -1 that QListWidget::row() gives for an item it does not hold.
// A code "DE" is returned as "de", and an empty one stays empty.
void CountriesDialog::choose(int row) {
    if (row < 0 || row >= static_cast<int>(m_shown.size())) {
        return;
    }
    finish(QString::fromStdString(m_shown[static_cast<std::size_t>(row)].alpha2)
               .toLower()
               .toStdString());
}

QSize CountriesDialog::sizeHint() const {
    // As wide and as tall as the window lets a dialog be.
    return {QWIDGETSIZE_MAX / 2, QWIDGETSIZE_MAX / 2};
}

void CountriesDialog::showEntries() {
    m_shown = CountryChoices::filter(m_countries, m_search->text().toStdString());
    m_list->clear();
    for (const auto& entry : m_shown) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry.name), m_list);
        item->setData(codeRole, QString::fromStdString(entry.alpha2));
    }
}

void CountriesDialog::retranslate() {
    const auto& texts = InterfaceLanguage::texts();
    m_search->setPlaceholderText(texts.searchCountryName());
    m_cancel->setText(texts.cancel());
    // Only a first leading entry with an empty code is renamed; other leading entries keep the
    // name they came with.
    if (!m_leading.empty() && m_leading.front().alpha2.empty()) {
        m_leading.front().name = texts.routeAll().toStdString();
    }
    // The names depend on the language, so the whole list is rebuilt; showEntries() then applies
    // the search text already typed.
    m_countries = CountryChoices::entries(InterfaceLanguage::format(), m_leading);
    showEntries();
}

void CountriesDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    DialogPanel::changeEvent(event);
}
