/*
 * Serves geo entries to a view as a flat list, with label, id, picture path and shown rule as
 * roles. The rule isn't stored here: m_shownRule is asked on each read, so whoever changes the
 * rules must call rulesChanged() to have the view read them again.
 */
#include "feature/settings/ui/geo_entry_list_model.h"

#include <utility>

#include "feature/settings/geo_entry_labels.h"
#include "l10n/view/interface_language.h"

GeoEntryListModel::GeoEntryListModel(ShownRule shownRule, QObject* parent)
    : QAbstractListModel(parent), m_shownRule(std::move(shownRule)) {}

void GeoEntryListModel::setEntries(std::vector<GeoDatLite> entries) {
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

void GeoEntryListModel::rulesChanged() {
    // With no entries the last index would be row -1, which is invalid, so nothing is sent.
    if (!m_entries.empty()) {
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {ruleRole});
    }
}

int GeoEntryListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant GeoEntryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const GeoDatLite& entry = m_entries[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return GeoEntryLabels::label(entry, InterfaceLanguage::format());
        case idRole:
            return QString::fromStdString(entry.id);
        case iconRole:
            return GeoEntryLabels::icon(entry);
        case ruleRole:
            if (const std::optional<RuleType> rule = m_shownRule(entry.id)) {
                return static_cast<int>(*rule);
            }
            // An invalid QVariant stands for no rule, and the delegate then draws all switches
            // off.
            return {};
        default:
            return {};
    }
}
