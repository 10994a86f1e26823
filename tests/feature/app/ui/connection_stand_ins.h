#pragma once

#include <memory>

#include "base/provider/provider_container.h"
#include "base/state/listener_list.h"
#include "platform/fake/fake_vpn_channel.h"
#include "shared_channel/file_kv_store.h"
#include "shared_channel/variable.h"

class Clock;

// The connection and the current server that the home screen shows, made over a fake channel and
// the container's database and preferences (put in the sync worker's stand-ins first).
class ConnectionStandIns final {
public:
    ConnectionStandIns(ProviderContainer& container, Clock& clock);
    Q_DISABLE_COPY_MOVE(ConnectionStandIns)

    std::shared_ptr<FakeVpnChannel> channel = std::make_shared<FakeVpnChannel>();

private:
    ListenerList<Variable> m_variables;
};
