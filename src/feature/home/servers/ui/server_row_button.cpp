/*
 * Paints one server as a list row would look, by keeping a model of a single row and handing that
 * row to the list's own delegate with the whole button as its area.
 */
#include "feature/home/servers/ui/server_row_button.h"

#include <QPainter>
#include <QStyleOptionViewItem>

#include "feature/home/servers/ui/server_list_model.h"

ServerRowButton::ServerRowButton(VpnWithStatus server, ServerItemDelegate::Options options,
                                 QWidget* parent)
    : QAbstractButton(parent),
      m_server(std::make_shared<const VpnWithStatus>(std::move(server))),
      m_model(new ServerListModel(this)),
      m_delegate(new ServerItemDelegate(std::move(options), this)) {
    // The model gets a bare pointer to the row together with the shared owner that keeps it alive.
    m_model->setRows(m_server, {m_server.get()});
    setText(m_model->data(m_model->index(0), Qt::DisplayRole).toString());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ServerRowButton::sizeHint() const {
    return {360, ServerItemDelegate::rowHeight};
}

void ServerRowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Copies the widget's state, such as enabled, focused or hovered, for the delegate to draw.
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.rect = rect();
    m_delegate->paint(&painter, option, m_model->index(0));
}
