/*
 * Keeps one socket to the core connected and hands its frames to listeners. open() starts the
 * first attempt; after that the socket's state signals drive the client, and a drop to unconnected
 * schedules the next attempt. A connect time-out aborts the socket, which raises that same signal,
 * so failed, lost and timed-out connections share one retry path. m_attempt numbers the attempts,
 * so that a wait begun for an older one does nothing, and m_closed ends the retries for good.
 */
#include "shared_channel/web_socket_client.h"

#include <QUrl>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "shared_channel/core_access.h"

namespace {

const Logger& webSocketClientLog() {
    return Logger::get("WebSocket");
}

}  // namespace

std::string_view toString(WebSocketClient::ConnectionState state) {
    switch (state) {
        case WebSocketClient::ConnectionState::idle:
            return "idle";
        case WebSocketClient::ConnectionState::connecting:
            return "connecting";
        case WebSocketClient::ConnectionState::connected:
            return "connected";
        case WebSocketClient::ConnectionState::reconnecting:
            return "reconnecting";
        case WebSocketClient::ConnectionState::closed:
            return "closed";
    }
    return "unknown";
}

WebSocketClient::WebSocketClient(std::string address, Clock& clock, Timing timing, QObject* parent)
    : QObject(parent), m_address(std::move(address)), m_clock(clock), m_timing(timing) {
    m_socket.setMaxAllowedIncomingFrameSize(Message::maxFrameBytes);
    // A message can arrive split over several frames, so the frame limit alone would not bound its
    // total size.
    m_socket.setMaxAllowedIncomingMessageSize(Message::maxFrameBytes);
    QObject::connect(&m_socket, &QWebSocket::stateChanged, this, &WebSocketClient::onStateChanged);
    QObject::connect(&m_socket, &QWebSocket::textMessageReceived, this,
                     &WebSocketClient::onTextMessageReceived);
    QObject::connect(&m_socket, &QWebSocket::binaryMessageReceived, this,
                     &WebSocketClient::onBinaryMessageReceived);
}

WebSocketClient::~WebSocketClient() {
    m_closed = true;
    // Disconnected before the abort, whose state change would otherwise call back into an object
    // that is being destroyed.
    m_socket.disconnect(this);
    m_socket.abort();
}

void WebSocketClient::open() {
    // The state never returns to idle, so only the first call starts an attempt.
    if (m_closed || m_state.state() != ConnectionState::idle) {
        return;
    }
    webSocketClientLog().fine("Connecting " + CoreAccess::loggableAddress(m_address));
    setConnectionState(ConnectionState::connecting);
    attempt();
}

void WebSocketClient::close() {
    if (m_closed) {
        return;
    }
    // Set before the socket closes, so that the resulting unconnected signal is not taken for a
    // loss and retried.
    m_closed = true;
    ++m_attempt;
    m_socket.close();
    setConnectionState(ConnectionState::closed);
}

void WebSocketClient::attempt() {
    // Raised before the socket opens, so that a state change during that call already carries this
    // attempt's number.
    const auto current = ++m_attempt;
    m_socket.open(QUrl(QString::fromStdString(m_address)));
    spawnGuarded(watchConnectTimeout(current));
}

QCoro::Task<void> WebSocketClient::watchConnectTimeout(std::uint64_t attemptId) {
    QPointer<QObject> self(this);
    const bool alive = co_await m_clock.sleepFor(m_timing.connectTimeout, self);
    // The result is false when the client went away during the wait; no member may be touched
    // then.
    if (!alive) {
        co_return;
    }
    // If attempt 3 fails after 10 seconds, attempt 4 starts at about 11; the time-out of attempt 3
    // wakes at 60, sees 3 against 4 and leaves the newer attempt alone.
    if (attemptId == m_attempt && !m_closed &&
        m_socket.state() != QAbstractSocket::ConnectedState) {
        m_socket.abort();
    }
}

QCoro::Task<void> WebSocketClient::reconnectLater(std::uint64_t attemptId) {
    QPointer<QObject> self(this);
    const bool alive = co_await m_clock.sleepFor(m_timing.backOff, self);
    if (!alive) {
        co_return;
    }
    if (attemptId == m_attempt && !m_closed) {
        attempt();
    }
}

void WebSocketClient::onStateChanged(QAbstractSocket::SocketState socketState) {
    if (m_closed) {
        return;
    }
    // Other socket states are ignored, so later attempts still show as reconnecting; connecting is
    // seen only during the first.
    if (socketState == QAbstractSocket::ConnectedState) {
        setConnectionState(ConnectionState::connected);
    } else if (socketState == QAbstractSocket::UnconnectedState) {
        setConnectionState(ConnectionState::reconnecting);
        spawnGuarded(reconnectLater(m_attempt));
    }
}

void WebSocketClient::setConnectionState(ConnectionState state) {
    // A run of failed attempts therefore notifies reconnecting once, not once per attempt.
    if (state == m_state.state()) {
        return;
    }
    webSocketClientLog().fine("WebSocket state: " + std::string(toString(state)));
    m_state.setState(state);
}

void WebSocketClient::sendMessage(const Json& map) {
    if (m_state.state() != ConnectionState::connected) {
        webSocketClientLog().fine("Not connected; a frame was dropped");
        return;
    }
    m_socket.sendTextMessage(
        QString::fromStdString(Message::withMapData(map, m_clock).toJsonString()));
}

void WebSocketClient::onTextMessageReceived(const QString& text) {
    m_messages.notify(Message::fromJsonString(text.toStdString()));
}

void WebSocketClient::onBinaryMessageReceived(const QByteArray&) {
    // The bytes are not decoded; listeners get a default Message instead.
    m_messages.notify(Message{});
}

// Record is deduced from the listener's type in the three callers below, which are in this file as
// the template's definition is.
template <class Record>
Subscription WebSocketClient::listenToPayload(MessageType type,
                                              std::function<void(const Record&)> listener) {
    return m_messages.add([type, listener = std::move(listener)](const Message& message) {
        if (message.type != type || !message.data) {
            listener(Record::placeholder());
            return;
        }
        std::optional<Record> record;
        try {
            record = Record::fromJson(message.dataToMap());
        } catch (const AppError& error) {
            webSocketClientLog().warning("Dropped a malformed " + std::string(enumName(type)) +
                                         " frame: " + describeError(error));
            return;
        }
        // Called outside the try, so that an error thrown by the listener is not logged as a
        // malformed frame.
        listener(*record);
    });
}

Subscription WebSocketClient::listenToVariables(std::function<void(const Variable&)> listener) {
    return listenToPayload(MessageType::variable, std::move(listener));
}

Subscription WebSocketClient::listenToStatistic(std::function<void(const Statistic&)> listener) {
    return listenToPayload(MessageType::statistic, std::move(listener));
}

Subscription WebSocketClient::listenToResponseCommand(
    std::function<void(const ResponseCommand&)> listener) {
    return listenToPayload(MessageType::response, std::move(listener));
}
