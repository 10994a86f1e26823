/*
 * Joins model and delegate into a clickable list and turns mouse events into signals that carry a
 * copy of the server. The test set and the id of the server in use reach the delegate as
 * callbacks, and the view repaints when either changes. A timer runs only while tests do, to keep
 * the spinners turning.
 */
#include "feature/home/servers/ui/server_list_view.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTimer>

#include "base/state/qt_listen.h"
#include "feature/home/servers/server_tests_running.h"

#include "feature/home/servers/ui/server_list_model.h"

ServerListView::ServerListView(ServerItemDelegate::Options options, bool fitRows, QWidget* parent)
    : QListView(parent),
      m_model(new ServerListModel(this)),
      m_delegate(new ServerItemDelegate(std::move(options), this)),
      m_fitRows(fitRows) {
    setModel(m_model);
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_fitRows) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(m_model, &QAbstractItemModel::modelReset, this, &ServerListView::onRowsChanged);
        // The model is still empty, so the list starts with height 0 until the first reset.
        onRowsChanged();
    }
}

QRect ServerListView::menuButtonRect(int row) const {
    return m_delegate->menuButtonRect(visualRect(m_model->index(row)), layoutDirection());
}

void ServerListView::followTests(std::shared_ptr<ServerTestsRunning> tests) {
    m_tests = std::move(tests);
    // The callback holds a plain pointer; the m_tests member keeps its target alive.
    m_delegate->setUnderTest(
        [tests = m_tests.get()](const std::string& id) { return tests->contains(id); });
    m_spin = new QTimer(this);
    m_spin->setInterval(40);
    // A repaint every 40 ms gives about 25 frames a second. The spinner takes its angle from the
    // clock, so a late tick does not slow it.
    connect(m_spin, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    listenWhileAlive(this, *m_tests, [this](const std::set<std::string>& running) {
        if (running.empty()) {
            m_spin->stop();
        } else if (!m_spin->isActive()) {
            m_spin->start();
        }
        // Needed after the timer stops too, so that the last spinner gives way to its figure.
        viewport()->update();
    });
}

void ServerListView::markServerInUse(std::optional<std::string> id) {
    if (id == m_inUse) {
        return;
    }
    m_inUse = std::move(id);
    // Reads the member at paint time; with no id set it equals no row's id.
    m_delegate->setCurrent([this](const std::string& rowId) { return m_inUse == rowId; });
    viewport()->update();
}

std::optional<int> ServerListView::rowInUse() const {
    // Without this check, a row that has no id would compare equal to an unset mark.
    if (!m_inUse) {
        return std::nullopt;
    }
    for (int i = 0; i < m_model->rowCount(); ++i) {
        if (m_model->row(i)->vpn.id == m_inUse) {
            return i;
        }
    }
    return std::nullopt;
}

void ServerListView::onRowsChanged() {
    // Three rows give 228 pixels.
    setFixedHeight(m_model->rowCount() * ServerItemDelegate::rowHeight);
}

void ServerListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click below the last row has an invalid index, for which the model returns null.
    const VpnWithStatus* server = m_model->row(index.row());
    if (!server) {
        return;
    }
    const VpnWithStatus picked = *server;  // the handler may replace the rows
    // In lists without menu buttons this box is empty and contains no point, so a click anywhere
    // on the row picks the server.
    if (menuButtonRect(index.row()).contains(event->position().toPoint())) {
        Q_EMIT menuRequested(picked, event->globalPosition().toPoint());
    } else {
        Q_EMIT serverClicked(picked);
    }
}

void ServerListView::contextMenuEvent(QContextMenuEvent* event) {
    const VpnWithStatus* server = m_model->row(indexAt(event->pos()).row());
    if (!server) {
        return;
    }
    // Copied as for a click, since a handler may replace the rows; this menu also opens in lists
    // without menu buttons.
    const VpnWithStatus picked = *server;
    Q_EMIT menuRequested(picked, event->globalPos());
}
