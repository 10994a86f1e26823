#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QListView>

#include "core/repository/dao/vpn_with_status.h"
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
    // The row of this server carries the mark of the server in use; none: no row does.
    void markServerInUse(std::optional<std::string> id);
    // The row of the marked server, when the list has it.
    std::optional<int> rowInUse() const;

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
    std::optional<std::string> m_inUse;
    QTimer* m_spin = nullptr;
};
