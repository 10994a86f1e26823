#pragma once

#include <QAbstractButton>

#include "core/repository/dao/vpn_with_status.h"
#include "feature/home/servers/ui/server_item_delegate.h"

class ServerListModel;

// One server row as a button, drawn as the rows of the server lists are, for the short lists of
// a dialog where each row is a control of its own (one that the tutorial can point at and tap).
class ServerRowButton final : public QAbstractButton {
    Q_OBJECT

public:
    ServerRowButton(VpnWithStatus server, ServerItemDelegate::Options options,
                    QWidget* parent = nullptr);

    const VpnWithStatus& server() const { return *m_server; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const VpnWithStatus> m_server;
    ServerListModel* m_model;
    ServerItemDelegate* m_delegate;
};
