#pragma once

#include <memory>

#include <QTemporaryDir>

#include "feature/speed_tester/speed_tester_notifier.h"
#include "shared_channel/vpn_channel.h"
#include "shared_channel/web_socket_client.h"
#include "support/fake_http_server.h"

// Measurements through the real core host and Debian's v2ray: the host in a folder of its own
// with the build tree's geo data, its web socket connected, and a local web server that answers
// every check with 200. The speed tester's wiring of a test bed is pointed at them.
class RealCoreMeasurements final {
public:
    RealCoreMeasurements();
    ~RealCoreMeasurements();
    Q_DISABLE_COPY_MOVE(RealCoreMeasurements)

    // `dependencies` with the real channel, the socket's answers, real TCP connects and the
    // system clock.
    SpeedTesterNotifier::Dependencies wire(SpeedTesterNotifier::Dependencies dependencies) const;
    // The address a check site of the test should have.
    std::string checkSite() const;

private:
    QTemporaryDir m_hostFolder;
    FakeHttpServer m_web;
    std::shared_ptr<VpnChannel> m_channel;
    std::shared_ptr<WebSocketClient> m_socket;
};
