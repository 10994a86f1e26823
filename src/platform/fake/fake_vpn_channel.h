#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shared_channel/vpn_channel.h"

// A method channel for tests: it records every call and answers as the test said, per method.
// Methods the test said nothing about answer with nothing (a null QVariant).
class FakeVpnChannel final : public VpnChannel {
public:
    struct Call {
        std::string method;
        Arguments arguments;
    };
    // May throw ChannelError to fail the call.
    using Handler = std::function<QVariant(const Arguments&)>;

    void setAnswer(const std::string& method, QVariant answer);
    void setHandler(const std::string& method, Handler handler);
    // The calls of the method fail with a ChannelError carrying the message.
    void setFailure(const std::string& method, std::string message);

    const std::vector<Call>& calls() const { return m_calls; }
    std::vector<Call> callsOf(const std::string& method) const;

    QCoro::Task<QVariant> invoke(std::string method, Arguments arguments) override;

private:
    std::map<std::string, Handler> m_handlers;
    std::vector<Call> m_calls;
};
