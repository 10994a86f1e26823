/*
 * Brings up a real core host for the tests and hands its connections to the speed tester. The
 * constructor fills the host's folder, starts the core over the channel and connects the socket,
 * throwing when a copy or the connection fails. `wire` then replaces the matching entries of a
 * test bed's dependencies.
 */
#include "real_core_measurements.h"

#include <stdexcept>

#include <QDir>
#include <QFile>

#include "geo_data_folder.h"
#include "platform/platform_factory.h"
#include "shared_channel/core_access.h"
#include "support/event_loop.h"
#include "support/proxy_core/loopback.h"

RealCoreMeasurements::RealCoreMeasurements() {
    m_web.setDefaultReply(FakeHttpServer::Reply::text(200, "checked"));
    for (const char* name : {"geoip.dat", "geosite.dat"}) {
        if (!QFile::copy(QStringLiteral(SKARNELIO_GEO_DATA_DIR "/") + QLatin1String(name),
                         QDir(m_hostFolder.path()).filePath(QLatin1String(name)))) {
            throw std::runtime_error(std::string("cannot copy ") + name);
        }
    }
    const CoreAccess access = CoreAccess::generate();
    m_channel =
        PlatformFactory::createVpnChannel(access, m_web.url(QStringLiteral("/")).toStdString());
    // The same number goes to the host and to the socket client, so that both meet on one port.
    const std::uint16_t socketPort = freeLoopbackPort();
    runTask(m_channel->invoke("initializeCore", {{"port", std::to_string(socketPort)},
                                                 {"directory", m_hostFolder.path().toStdString()},
                                                 {"environment", "production"}}));
    m_socket = std::make_shared<WebSocketClient>(access.clientAddress(socketPort), Clock::system());
    m_socket->open();
    if (!runUntil([&] {
            return m_socket->connectionState() == WebSocketClient::ConnectionState::connected;
        })) {
        throw std::runtime_error("the core host's web socket did not connect");
    }
}

RealCoreMeasurements::~RealCoreMeasurements() {
    // These drop this object's references and no others. Dependencies made by `wire` share both
    // objects, so a notifier built from them has to go first if they are to end here.
    m_socket.reset();
    m_channel.reset();
}

SpeedTesterNotifier::Dependencies RealCoreMeasurements::wire(
    SpeedTesterNotifier::Dependencies dependencies) const {
    dependencies.channel = m_channel;
    dependencies.listenToResponseCommand =
        [socket = m_socket](std::function<void(const ResponseCommand&)> listener) {
            return socket->listenToResponseCommand(std::move(listener));
        };
    dependencies.connectTcp = nullptr;
    dependencies.clock = &Clock::system();
    return dependencies;
}

std::string RealCoreMeasurements::checkSite() const {
    return m_web.url(QStringLiteral("/check")).toStdString();
}
