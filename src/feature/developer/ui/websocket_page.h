#pragma once

#include <functional>

#include <QWidget>

#include "shared_channel/web_socket_client.h"
#include "view/router/route.h"

class MessageStreamWidget;
class ProviderContainer;
class QPushButton;

// The web-socket test: the messages the core sends, and a button "Send Message" that sends the
// variable {"name": "test"}.
class WebsocketPage final : public QWidget {
    Q_OBJECT

public:
    static constexpr auto location = "/debug/websocket";
    static Route getRoute(ProviderContainer& container);

    // `send` hands a map to the socket.
    explicit WebsocketPage(std::function<void(const Json&)> send, QWidget* parent = nullptr);

    MessageStreamWidget* stream() const { return m_stream; }
    QPushButton* sendButton() const { return m_send; }

Q_SIGNALS:
    void backClicked();

private:
    MessageStreamWidget* m_stream;
    QPushButton* m_send;
};
