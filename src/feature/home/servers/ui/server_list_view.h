#pragma once

#include <memory>

#include <QListView>

#include "base/state/state_notifier.h"
#include "core/repository/dao/vpn_with_status.h"
#include "feature/connection/current_vpn_state.h"
#include "feature/home/servers/ui/server_item_delegate.h"

class ServerListModel;
class ServerTestsRunning;
class QTimer;

// A list of server rows that draws only the rows in sight, so a thousand rows cost what a few do.
// Placed in a page that scrolls (`fitRows`), it is as tall as its rows and has no scroll bar of
// its own. A click on a row picks it; its menu button or a right click asks for its menu.
class ServerListView final : public QListView {
    Q_OBJECT

public:
    ServerListView(ServerItemDelegate::Options options, bool fitRows, QWidget* parent = nullptr);

    ServerListModel* serverModel() const { return m_model; }
    ServerItemDelegate* serverDelegate() const { return m_delegate; }
    // Where the menu button of a row lies, in this view's coordinates.
    QRect menuButtonRect(int row) const;
    // Rows whose server is under its own test show a spinner, turning while any test runs.
    void followTests(std::shared_ptr<ServerTestsRunning> tests);
    // The row of the current server is marked, and follows when another becomes current.
    void followCurrent(std::shared_ptr<StateNotifier<CurrentVpnState>> current);

Q_SIGNALS:
    void serverClicked(const VpnWithStatus& server);
    void menuRequested(const VpnWithStatus& server, const QPoint& globalPosition);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void onRowsChanged();

    ServerListModel* m_model;
    ServerItemDelegate* m_delegate;
    bool m_fitRows;
    std::shared_ptr<ServerTestsRunning> m_tests;
    std::shared_ptr<StateNotifier<CurrentVpnState>> m_current;
    QTimer* m_spin = nullptr;
};
