/*
 * Hands a section's rows to the view as pointers, replaced together with the owner of their memory
 * in one model reset.
 */
#include "feature/home/servers/ui/server_list_model.h"

#include "l10n/view/interface_language.h"

ServerListModel::ServerListModel(QObject* parent) : QAbstractListModel(parent) {}

void ServerListModel::setRows(std::shared_ptr<const void> owner,
                              std::vector<const VpnWithStatus*> rows) {
    beginResetModel();
    // The old rows may be freed here while m_rows still points at them, so nothing may read a row
    // until both are replaced.
    m_owner = std::move(owner);
    m_rows = std::move(rows);
    endResetModel();
}

const VpnWithStatus* ServerListModel::row(int index) const {
    // An invalid index has row -1, which ends here as null.
    if (index < 0 || static_cast<std::size_t>(index) >= m_rows.size()) {
        return nullptr;
    }
    return m_rows[static_cast<std::size_t>(index)];
}

int ServerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ServerListModel::data(const QModelIndex& index, int role) const {
    const VpnWithStatus* server = row(index.row());
    if (!server || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    return QString::fromStdString(server->vpn.countryName(InterfaceLanguage::format()));
}
