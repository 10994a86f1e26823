#pragma once

#include <memory>
#include <vector>

#include <QAbstractListModel>

#include "core/repository/dao/vpn_with_status.h"

// The rows of one server list for a QListView. It holds pointers into a query's result and keeps
// that result alive, so that a new section after a keystroke copies no server.
class ServerListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ServerListModel(QObject* parent = nullptr);

    // `owner` keeps the rows alive while they are shown.
    void setRows(std::shared_ptr<const void> owner, std::vector<const VpnWithStatus*> rows);
    const VpnWithStatus* row(int index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The country's name, for accessibility and keyboard search; the delegate draws the rest.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const void> m_owner;
    std::vector<const VpnWithStatus*> m_rows;
};
