#pragma once

#include <array>

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "core/model/rule_type.h"

// Draws one row of the rule list (GeoEntryListModel): the entry's picture and label, and under
// them the block, bypass and proxy switches, each with its label above it. A click on a switch or
// its label reports that switch; a click anywhere else on the row reports the row. Only the
// pictures of rows drawn are kept, fitted to their square.
class GeoEntryRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeoEntryRowDelegate)

public:
    // The switches of a row in the order they stand.
    static constexpr std::array<RuleType, 3> switchTypes{
        RuleType::countryBlock, RuleType::countryBypass, RuleType::countryProxy};

    explicit GeoEntryRowDelegate(QObject* parent = nullptr);

    // The labels over the switches, in the order of switchTypes.
    void setSwitchLabels(std::array<QString, 3> labels);
    // The part of the row in `option.rect` that toggles the switch of `type`.
    QRect switchCell(const QStyleOptionViewItem& option, const QModelIndex& index,
                     RuleType type) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

Q_SIGNALS:
    void switchClicked(const QModelIndex& index, RuleType type);
    void rowClicked(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    // Where the parts of a row lie, left to right; drawn mirrored in a right-to-left row.
    struct Parts {
        QRect icon;
        QRect label;
        int labelLines = 1;
        std::array<QRect, 3> cells;
    };
    Parts layOut(const QRect& row, const QFont& base, const QString& label) const;
    QPixmap icon(const QString& image, qreal pixelRatio) const;

    std::array<QString, 3> m_labels;
    mutable QHash<QString, QPixmap> m_icons;
};
