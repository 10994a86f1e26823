/*
 * Paints a server row straight from the model's data, with no widget per row. Positions are worked
 * out as if reading ran left to right, and each box is mirrored just before drawing. Painting goes
 * from the background to the flag at the leading edge, then inwards from the trailing edge through
 * menu button, figures and signal bars, and last the text in the width left between. Whether a row
 * is current or under test is asked through callbacks at paint time, so a change there needs a
 * repaint from the view.
 */
#include "feature/home/servers/ui/server_item_delegate.h"

#include <utility>

#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QTime>

#include "feature/home/servers/server_item_texts.h"
#include "feature/home/servers/ui/server_list_model.h"
#include "feature/home/servers/ui/server_row_lines.h"
#include "l10n/view/interface_language.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"

namespace {

constexpr int margin = 12;
constexpr int flagSize = 40;
constexpr int menuSize = 32;
constexpr int trailingWidth = 120;

// The scaled picture is cached under its path, so repaints skip loading and scaling. The cache may
// drop entries, in which case the picture is simply loaded again. The aspect ratio is kept: an 80
// × 60 picture becomes 40 × 30.
QPixmap flag(const QString& path) {
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap =
            QPixmap(path).scaled(flagSize, flagSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}

// A quarter-open ring that turns once a second, for as long as the view redraws it.
void drawSpinner(QPainter& painter, const QRect& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(AppColors::accent), 2, Qt::SolidLine, Qt::RoundCap));
    const int turn = QTime::currentTime().msecsSinceStartOfDay() % 1000;
    // Qt counts arc angles in sixteenths of a degree, counterclockwise, so the minus sign turns
    // the ring clockwise. At 250 ms this gives -90 degrees, or -1440. Multiplying by 360 before
    // dividing by 1000 matters, as integer division first would give 0 throughout.
    const int start = -turn * 360 / 1000 * 16;
    // The box shrinks by one pixel on each side so that the stroke, two pixels wide, stays inside
    // it.
    painter.drawArc(QRectF(box).adjusted(1, 1, -1, -1), start, 270 * 16);
    painter.restore();
}

// Three bars rising to the end of the reading direction.
void drawSignal(QPainter& painter, const QRect& box, Qt::LayoutDirection direction) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(AppColors::secondAccent));
    for (int i = 0; i < 3; ++i) {
        const int height = 4 + i * 4;
        // The bars are 4, 8 and 12 high and start at 0, 5 and 10, so together they take 13 pixels,
        // the width the caller reserves. The added 1 is there because QRect's bottom is its last
        // pixel row, not the one after it.
        QRect bar(box.left() + i * 5, box.bottom() - height + 1, 3, height);
        painter.drawRect(QStyle::visualRect(direction, box, bar));
    }
    painter.restore();
}

}  // namespace

ServerItemDelegate::ServerItemDelegate(Options options, QObject* parent)
    : QStyledItemDelegate(parent), m_options(std::move(options)) {}

QRect ServerItemDelegate::menuButtonRect(const QRect& row, Qt::LayoutDirection direction) const {
    if (!m_options.menuButton) {
        return {};
    }
    // In a row covering pixels 0 to 299 the button covers 256 to 287, leaving the margin of 12
    // after it. At the row height of 76 it starts 22 below the top. The view tests clicks against
    // this same box, so drawing and hit area stay together.
    const QRect logical(row.right() - margin - menuSize + 1,
                        row.top() + (row.height() - menuSize) / 2, menuSize, menuSize);
    return QStyle::visualRect(direction, row, logical);
}

void ServerItemDelegate::setUnderTest(std::function<bool(const std::string& id)> underTest) {
    m_underTest = std::move(underTest);
}

void ServerItemDelegate::setCurrent(std::function<bool(const std::string& id)> isCurrent) {
    m_isCurrent = std::move(isCurrent);
}

// The fixed height is what the view relies on for its uniform item sizes and for the height of a
// list that fits its rows.
QSize ServerItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

void ServerItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // Rows are read only from a ServerListModel; through another model, such as a proxy, nothing
    // is drawn.
    const auto* model = qobject_cast<const ServerListModel*>(index.model());
    const VpnWithStatus* row = model ? model->row(index.row()) : nullptr;
    if (!row) {
        return;
    }
    const bool debugView = m_options.debugView && m_options.debugView();
    const ServerItemTexts texts =
        ServerItemTexts::of(*row, m_options.ownDelay, debugView, InterfaceLanguage::format(),
                            InterfaceLanguage::texts());
    const Qt::LayoutDirection direction = option.direction;
    const QRect area = option.rect;
    const auto visual = [&](const QRect& r) { return QStyle::visualRect(direction, area, r); };
    // The alignment comes back already resolved to a side and marked absolute, so drawText does
    // not flip it a second time for right-to-left.
    const Qt::Alignment trailing = QStyle::visualAlignment(direction, Qt::AlignTrailing);

    painter->save();
    painter->setLayoutDirection(direction);
    // Drawn first, so that the hover tint and the line between rows lie over it. A server without
    // an id is not asked about.
    if (m_isCurrent && row->vpn.id && m_isCurrent(*row->vpn.id)) {
        painter->fillRect(area, QColor::fromRgba(AppColors::secondAccentTint));
        painter->fillRect(visual(QRect(area.left(), area.top(), 4, area.height())),
                          QColor(AppColors::secondAccent));
    }
    if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(area, QColor(255, 255, 255, 14));
    }
    // Lines between rows.
    painter->setPen(QColor(255, 255, 255, 30));
    painter->drawLine(area.left() + margin, area.bottom(), area.right() - margin, area.bottom());

    int x = area.left() + margin;
    const QPixmap picture = flag(row->vpn.countryIcon());
    const QRect flagBox(x, area.top() + (area.height() - flagSize) / 2, flagSize, flagSize);
    // The fitted size is centred in the flag box, so a flag of 40 × 30 gets 5 pixels free above
    // and below.
    const QSize fitted = picture.size().scaled(flagBox.size(), Qt::KeepAspectRatio);
    painter->drawPixmap(
        visual(QRect(flagBox.center() - QPoint(fitted.width(), fitted.height()) / 2, fitted)),
        picture);
    x += flagSize + margin;

    int end = area.right() - margin;
    if (m_options.menuButton) {
        // This box is already mirrored and must not go through the mirroring helper again, which
        // would send it to the wrong side.
        const QRect button = menuButtonRect(area, direction);
        painter->setPen(QColor(AppColors::text));
        painter->setFont(CustomTypography::h20b().font(option.font));
        painter->drawText(button, Qt::AlignCenter, QStringLiteral("⋮"));
        end -= menuSize + margin / 2;
    }

    // The trailing block: the figures over the protocol.
    const QFont figureFont = CustomTypography::h12r().font(option.font);
    const QRect trailingBox(end - trailingWidth + 1, area.top() + 14, trailingWidth,
                            area.height() - 28);
    const QRect figureLine(trailingBox.left(), trailingBox.top(), trailingBox.width(), 18);
    painter->setFont(figureFont);
    const QFontMetrics figureMetrics(figureFont);
    // Marks the last free pixel of the line and moves towards the name as each part is placed.
    // From 287, a second figure 30 wide covers 258 to 287 and leaves 251; a main figure 40 wide
    // then covers 212 to 251 and leaves 207 for the bars.
    int figureEnd = figureLine.right();
    if (!texts.secondFigure.isEmpty()) {
        const int w = figureMetrics.horizontalAdvance(texts.secondFigure);
        painter->setPen(QColor(AppColors::accent));
        painter->drawText(
            visual(QRect(figureEnd - w + 1, figureLine.top(), w, figureLine.height())),
            Qt::AlignVCenter | trailing, texts.secondFigure);
        figureEnd -= w + 6;
    }
    if (m_underTest && row->vpn.id && m_underTest(*row->vpn.id)) {
        const int side = figureLine.height();
        drawSpinner(*painter, visual(QRect(figureEnd - side + 1, figureLine.top(), side, side)));
        figureEnd -= side + 4;
    } else {
        const int figureWidth = figureMetrics.horizontalAdvance(texts.figure);
        painter->setPen(QColor(AppColors::text));
        painter->drawText(visual(QRect(figureEnd - figureWidth + 1, figureLine.top(), figureWidth,
                                       figureLine.height())),
                          Qt::AlignVCenter | trailing, texts.figure);
        figureEnd -= figureWidth + 4;
    }
    drawSignal(*painter, visual(QRect(figureEnd - 13, figureLine.top() + 2, 13, 14)), direction);
    if (!texts.protocol.isEmpty()) {
        painter->setPen(QColor(AppColors::mutedText));
        painter->drawText(
            visual(QRect(trailingBox.left(), figureLine.bottom() + 4, trailingBox.width(), 18)),
            Qt::AlignVCenter | trailing, texts.protocol);
    }

    // The middle: the name over the lines below it.
    const int textWidth = trailingBox.left() - margin - x;
    const ServerRowLines lines =
        ServerRowLines::fit(texts, option.font, textWidth, area.height() - 8, direction);
    const QRect middle = visual(QRect(x, area.top(), textWidth, area.height()));
    // The left edge is taken from the mirrored box, while the height of the fitted lines centres
    // them in the row.
    lines.draw(*painter, QPoint(middle.left(), area.top() + (area.height() - lines.height()) / 2),
               textWidth, option.font, AppColors::text, AppColors::mutedText, direction);
    painter->restore();
}
