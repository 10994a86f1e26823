/*
 * Connects a page to the core's web socket: incoming messages go to its stream widget, and the
 * button sends a fixed test message. The page knows only a send function; getRoute ties both
 * directions to the real socket.
 */
#include "feature/developer/ui/websocket_page.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "base/state/qt_listen.h"
#include "feature/developer/ui/developer_route.h"
#include "feature/developer/ui/message_stream_widget.h"
#include "shared_channel/native_core_providers.h"
#include "view/components/screen_app_bar.h"

Route WebsocketPage::getRoute(ProviderContainer& container) {
    return developerRoute<WebsocketPage>(container, location, [](ProviderContainer& c) {
        const auto socket = c.read(webSocketProvider);
        auto* page = new WebsocketPage([socket](const Json& map) { socket->sendMessage(map); });
        // The callback holds a bare pointer to the page's stream widget, so the listening must end
        // with the page; that is why the subscription is handed to keepWhileAlive together with
        // it.
        keepWhileAlive(page, socket->listenToMessages([stream = page->stream()](const Message& m) {
            stream->onMessage(m);
        }));
        return page;
    });
}

WebsocketPage::WebsocketPage(std::function<void(const Json&)> send, QWidget* parent)
    : QWidget(parent),
      m_stream(new MessageStreamWidget),
      m_send(new QPushButton(QStringLiteral("Send Message"))) {
    auto* bar = new ScreenAppBar(QStringLiteral("WebSocket test"));
    connect(bar, &ScreenAppBar::backClicked, this, &WebsocketPage::backClicked);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_stream, 1);
    layout->addWidget(m_send);
    // The function moves into the connection, which lasts as long as the button and the page, so
    // the page needs no member for it.
    connect(m_send, &QPushButton::clicked, this, [send = std::move(send)] {
        send(Json{{"name", "test"}});
    });
}
