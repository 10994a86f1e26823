#pragma once

#include <map>
#include <string>

#include <qcoro/qcorotask.h>
#include <QVariant>

// The method channel "skarnelio/vpn" to the native core. Every call carries a map of texts and
// answers with a value of the platform codec: a boolean, a text, or nothing (a null QVariant).
// A failure on the native side arrives as a ChannelError that carries the native message.
class VpnChannel {
public:
    using Arguments = std::map<std::string, std::string>;

    static constexpr const char* name = "skarnelio/vpn";

    virtual ~VpnChannel() = default;

    virtual QCoro::Task<QVariant> invoke(std::string method, Arguments arguments) = 0;
};
