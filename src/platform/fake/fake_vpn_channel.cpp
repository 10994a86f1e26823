/*
 * Answers calls from a table of handlers keyed by method name. Fixed answers and failures are
 * stored as handlers too, so the latest setting for a method replaces the one before.
 */
#include "platform/fake/fake_vpn_channel.h"

#include "shared_channel/channel_error.h"

void FakeVpnChannel::setAnswer(const std::string& method, QVariant answer) {
    setHandler(method, [answer = std::move(answer)](const Arguments&) { return answer; });
}

void FakeVpnChannel::setHandler(const std::string& method, Handler handler) {
    m_handlers[method] = std::move(handler);
}

void FakeVpnChannel::setFailure(const std::string& method, std::string message) {
    setHandler(method, [message = std::move(message)](const Arguments&) -> QVariant {
        throw ChannelError(message);
    });
}

std::vector<FakeVpnChannel::Call> FakeVpnChannel::callsOf(const std::string& method) const {
    std::vector<Call> result;
    for (const auto& call : m_calls) {
        if (call.method == method) {
            result.push_back(call);
        }
    }
    return result;
}

QCoro::Task<QVariant> FakeVpnChannel::invoke(std::string method, Arguments arguments) {
    // Recorded before the handler is looked up, so calls that have no handler or that throw are
    // listed too. The arguments are copied because the handler still needs them.
    m_calls.push_back(Call{method, arguments});
    const auto it = m_handlers.find(method);
    if (it == m_handlers.end()) {
        co_return QVariant();
    }
    co_return it->second(arguments);
}
