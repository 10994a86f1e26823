#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QObject>
#include <QPointer>
#include <QtWebSockets/QWebSocket>

#include "base/async/clock.h"
#include "base/json/strict_json.h"
#include "base/state/listener_list.h"
#include "base/state/state_notifier.h"
#include "shared_channel/message.h"
#include "shared_channel/response_command.h"
#include "shared_channel/statistic.h"
#include "shared_channel/variable.h"

// The client of the core's local web socket. It keeps itself connected: after every loss, and
// after an attempt that does not connect within the connect time-out, it tries again after a
// constant back-off. Every incoming frame is decoded into a Message and handed to the listeners.
// Frames sent while the connection is down are dropped.
//
// The address carries the run's token in its query; only the part before the query is logged.
class WebSocketClient final : public QObject {
    Q_OBJECT

public:
    enum class ConnectionState { idle, connecting, connected, reconnecting, closed };

    struct Timing {
        std::chrono::milliseconds backOff{1000};
        std::chrono::milliseconds connectTimeout{60000};
    };

    WebSocketClient(std::string address, Clock& clock, Timing timing, QObject* parent = nullptr);
    WebSocketClient(std::string address, Clock& clock, QObject* parent = nullptr)
        : WebSocketClient(std::move(address), clock, Timing{}, parent) {}
    ~WebSocketClient() override;
    Q_DISABLE_COPY_MOVE(WebSocketClient)

    // Starts connecting and keeps the connection up until close().
    void open();
    // Closes the connection for good and ends every listener's stream.
    void close();

    ConnectionState connectionState() const { return m_state.state(); }
    Subscription listenToConnectionState(std::function<void(const ConnectionState&)> listener) {
        return m_state.listen(std::move(listener));
    }

    // Sends the map as the data of a "variable" envelope.
    void sendMessage(const Json& map);

    // Every incoming envelope.
    Subscription listenToMessages(std::function<void(const Message&)> listener) {
        return m_messages.add(std::move(listener));
    }
    // Envelopes mapped to their payload records: an envelope of the matching type with data is
    // decoded; every other envelope gives the record's placeholder (an empty id or the name
    // `none`), which consumers filter out. A matching envelope whose payload does not decode is
    // logged and dropped, so that one bad frame cannot fail the consumers that wait for others.
    Subscription listenToVariables(std::function<void(const Variable&)> listener);
    Subscription listenToStatistic(std::function<void(const Statistic&)> listener);
    Subscription listenToResponseCommand(std::function<void(const ResponseCommand&)> listener);

private:
    template <class Record>
    Subscription listenToPayload(MessageType type, std::function<void(const Record&)> listener);

    void attempt();
    void onStateChanged(QAbstractSocket::SocketState socketState);
    void onTextMessageReceived(const QString& text);
    void onBinaryMessageReceived(const QByteArray& bytes);
    void setConnectionState(ConnectionState state);
    QCoro::Task<void> watchConnectTimeout(std::uint64_t attemptId);
    QCoro::Task<void> reconnectLater(std::uint64_t attemptId);

    std::string m_address;
    Clock& m_clock;
    Timing m_timing;
    QWebSocket m_socket;
    std::uint64_t m_attempt = 0;
    bool m_closed = false;
    StateController<ConnectionState> m_state{ConnectionState::idle};
    ListenerList<Message> m_messages;
};

std::string_view toString(WebSocketClient::ConnectionState state);
