/*
 * Paints rows, measures them and maps clicks to switches without creating a widget for any row.
 * layOut() is the one source of geometry for paint(), sizeHint() and switchCell(), so what is
 * drawn and what reacts to a click stay in step. It works left to right, and the rectangles are
 * mirrored afterwards for right-to-left rows. A released left button goes through editorEvent(),
 * which reports either a switch or the row and leaves changing the rule to the receiver.
 */
#include "feature/settings/ui/geo_entry_row_delegate.h"

#include <cmath>
#include <utility>

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include "feature/settings/ui/geo_entry_list_model.h"
#include "view/components/country_icon.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/switch_button.h"

namespace {

constexpr int sideMargin = 16;
constexpr int verticalMargin = 8;
constexpr int iconSide = 40;
constexpr int iconGap = 12;
constexpr int cellPadding = 4;
constexpr int switchRoom = 40;  // the switch's height with the room around its track

int lineHeight(const TextStyle& style) {
    return static_cast<int>(std::ceil(style.lineHeightPixels()));
}

int cellHeight() {
    // Must match the steps in paint(): 4 above the caption, the caption line, 4 between, 40 for
    // the switch and 4 below. With a caption line of 16 that makes 68.
    return 2 * cellPadding + lineHeight(CustomTypography::body50r()) + cellPadding + switchRoom;
}

int viewWidth(const QStyleOptionViewItem& option) {
    // While a row is being measured, option.rect need not hold its final width. The viewport's
    // width decides whether the label needs a second line, and so the height.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
        return view->viewport()->width();
    }
    return option.rect.width();
}

}  // namespace

GeoEntryRowDelegate::GeoEntryRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void GeoEntryRowDelegate::setSwitchLabels(std::array<QString, 3> labels) {
    // Only stores the labels; rows show them the next time they are painted.
    m_labels = std::move(labels);
}

// Needs the same width, font and label from each caller, or the measured height and the click
// areas part from the drawing. For a row 360 wide the text starts at 16 + 40 + 12 = 68 and is 276
// wide, so the three cells are 92 each and start at 68, 160 and 252.
GeoEntryRowDelegate::Parts GeoEntryRowDelegate::layOut(const QRect& row, const QFont& base,
                                                       const QString& label) const {
    Parts parts;
    const QRect inner = row.adjusted(sideMargin, verticalMargin, -sideMargin, -verticalMargin);
    parts.icon = QRect(inner.left(), inner.top(), iconSide, iconSide);
    const int textLeft = inner.left() + iconSide + iconGap;
    // QRect::right() is the last pixel inside, hence the + 1. The lower bound of 1 keeps a very
    // narrow row from giving a zero or negative width.
    const int textWidth = qMax(1, inner.right() - textLeft + 1);
    const QFontMetrics metrics(CustomTypography::body100r().font(base));
    parts.labelLines = metrics.horizontalAdvance(label) > textWidth ? 2 : 1;
    parts.label = QRect(textLeft, inner.top(), textWidth,
                        parts.labelLines * lineHeight(CustomTypography::body100r()));
    // The division rounds down: a width of 277 also gives cells of 92, and the pixel left over
    // counts as part of the row, not of a switch.
    const int cellWidth = textWidth / static_cast<int>(parts.cells.size());
    for (std::size_t i = 0; i < parts.cells.size(); ++i) {
        parts.cells[i] = QRect(textLeft + static_cast<int>(i) * cellWidth, parts.label.bottom() + 1,
                               cellWidth, cellHeight());
    }
    return parts;
}

QRect GeoEntryRowDelegate::switchCell(const QStyleOptionViewItem& option, const QModelIndex& index,
                                      RuleType type) const {
    const Parts parts = layOut(option.rect, option.font, index.data(Qt::DisplayRole).toString());
    for (std::size_t i = 0; i < switchTypes.size(); ++i) {
        if (switchTypes[i] == type) {
            // Mirrored like the drawing, so the cell can be compared directly with a mouse
            // position.
            return QStyle::visualRect(option.direction, option.rect, parts.cells[i]);
        }
    }
    // A type without a switch gets a null rectangle, which contains no point.
    return {};
}

QSize GeoEntryRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const int width = viewWidth(option);
    // The height of 1000 is a placeholder, as the parts are placed from the top down and don't use
    // the bottom edge. With a label line of 24 and a caption line of 16, one line of label gives 8
    // + 24 + 68 + 8 = 108.
    const Parts parts =
        layOut(QRect(0, 0, width, 1000), option.font, index.data(Qt::DisplayRole).toString());
    return {width, parts.cells[0].bottom() + 1 + verticalMargin};
}

QPixmap GeoEntryRowDelegate::icon(const QString& image, qreal pixelRatio) const {
    // The pixel ratio is part of the key, because a picture fitted for one screen has the wrong
    // pixel count on another. Entries stay for the delegate's lifetime.
    const QString key = image + QLatin1Char('@') + QString::number(pixelRatio);
    auto found = m_icons.constFind(key);
    if (found == m_icons.constEnd()) {
        found = m_icons.insert(key, CountryIcon::fitted(image, {iconSide, iconSide}, pixelRatio));
    }
    return *found;
}

void GeoEntryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const QString label = index.data(Qt::DisplayRole).toString();
    const Parts parts = layOut(option.rect, option.font, label);
    const auto visual = [&](const QRect& rect) {
        return QStyle::visualRect(option.direction, option.rect, rect);
    };
    painter->save();
    painter->setLayoutDirection(option.direction);
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(option.rect, QColor(255, 255, 255, 14));
    }

    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap picture = icon(index.data(GeoEntryListModel::iconRole).toString(), ratio);
    if (!picture.isNull()) {
        // The size in logical pixels: an 80-pixel picture at ratio 2 counts as 40. Pictures
        // narrower or lower than the square are centred in it.
        const QSize shown = picture.deviceIndependentSize().toSize();
        const QRect box = visual(parts.icon);
        painter->drawPixmap(
            QRect(box.center() - QPoint(shown.width() / 2, shown.height() / 2), shown), picture);
    }

    // The label: one line, or two with the second cut by an ellipsis.
    const QFont labelFont = CustomTypography::body100r().font(option.font);
    const int labelLine = lineHeight(CustomTypography::body100r());
    painter->setFont(labelFont);
    painter->setPen(QColor::fromRgba(AppColors::text));
    const QFontMetrics labelMetrics(labelFont);
    QStringList lines{label};
    // Follows the line count from layOut(), for which sizeHint() has reserved the height.
    if (parts.labelLines > 1) {
        QTextLayout layout(label, labelFont);
        QTextOption wrap;
        // Breaks between words where possible, but also inside a word too long for the line, so
        // the first line always fits.
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrap);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(parts.label.width());
        layout.endLayout();
        // Everything after the first line's characters goes into the second line, and trimming
        // drops the space at the break.
        const int cut = first.textLength();
        lines = {
            label.left(cut).trimmed(),
            labelMetrics.elidedText(label.mid(cut).trimmed(), Qt::ElideRight, parts.label.width())};
    }
    for (int i = 0; i < lines.size(); ++i) {
        const QRect line(parts.label.left(), parts.label.top() + i * labelLine, parts.label.width(),
                         labelLine);
        painter->drawText(visual(line), Qt::AlignLeading | Qt::AlignVCenter, lines[i]);
    }

    // The switches with their labels.
    const QVariant rule = index.data(GeoEntryListModel::ruleRole);
    const QFont cellFont = CustomTypography::body50r().font(option.font);
    const int cellLine = lineHeight(CustomTypography::body50r());
    const QFontMetrics cellMetrics(cellFont);
    for (std::size_t i = 0; i < parts.cells.size(); ++i) {
        const QRect cell = parts.cells[i].adjusted(cellPadding, cellPadding, -cellPadding, 0);
        const QRect caption(cell.left(), cell.top(), cell.width(), cellLine);
        painter->setFont(cellFont);
        painter->setPen(QColor::fromRgba(AppColors::text));
        painter->drawText(visual(caption), Qt::AlignHCenter | Qt::AlignVCenter,
                          cellMetrics.elidedText(m_labels[i], Qt::ElideRight, cell.width()));
        const QRect area(cell.left(), caption.bottom() + 1 + cellPadding, cell.width(), switchRoom);
        // The validity test is needed because toInt() on an invalid value gives 0, which could
        // equal one of the types. At most one switch is on.
        const bool on = rule.isValid() && rule.toInt() == static_cast<int>(switchTypes[i]);
        SwitchButton::paint(
            *painter, QRectF(visual(area)),
            {.progress = on ? 1.0 : 0.0, .checked = on, .direction = option.direction});
    }
    painter->restore();
}

bool GeoEntryRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    // Presses and moves are left unhandled; only the release counts as a click.
    if (event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(at)) {
        return false;
    }
    // Switch cells are tried first, and a point in none of them, such as on the picture or label,
    // counts as a click on the row.
    for (RuleType type : switchTypes) {
        if (switchCell(option, index, type).contains(at)) {
            Q_EMIT switchClicked(index, type);
            return true;
        }
    }
    Q_EMIT rowClicked(index);
    return true;
}
