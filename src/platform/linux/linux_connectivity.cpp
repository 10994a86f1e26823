/*
 * Maps Qt's reachability and transport medium to a list with exactly one ConnectionType. The
 * constructor loads the backend and subscribes to both changes; checkConnectivity and the change
 * handler both answer through current, so a query and a notification follow the same rules.
 */
#include "platform/linux/linux_connectivity.h"

#include <QNetworkInformation>

LinuxConnectivity::LinuxConnectivity(QObject* parent) : Connectivity(parent) {
    // If loading fails, the pointer stays null: nothing is subscribed, and current falls back to
    // its fixed answer.
    if (QNetworkInformation::loadDefaultBackend()) {
        m_information = QNetworkInformation::instance();
    }
    if (m_information) {
        connect(m_information, &QNetworkInformation::reachabilityChanged, this,
                &LinuxConnectivity::onNetworkChanged);
        connect(m_information, &QNetworkInformation::transportMediumChanged, this,
                &LinuxConnectivity::onNetworkChanged);
    }
}

QCoro::Task<std::vector<ConnectionType>> LinuxConnectivity::checkConnectivity() {
    co_return current();
}

std::vector<ConnectionType> LinuxConnectivity::current() const {
    if (!m_information) {
        return {ConnectionType::Other};
    }
    switch (m_information->reachability()) {
        case QNetworkInformation::Reachability::Disconnected:
            return {ConnectionType::None};
        case QNetworkInformation::Reachability::Unknown:
            return {ConnectionType::Other};
        // A network that reaches only the local machine's surroundings goes on to the medium too,
        // so Wi-Fi without internet access is still reported as Wifi.
        default:
            break;
    }
    switch (m_information->transportMedium()) {
        case QNetworkInformation::TransportMedium::Ethernet:
            return {ConnectionType::Ethernet};
        case QNetworkInformation::TransportMedium::WiFi:
            return {ConnectionType::Wifi};
        case QNetworkInformation::TransportMedium::Cellular:
            return {ConnectionType::Mobile};
        case QNetworkInformation::TransportMedium::Bluetooth:
            return {ConnectionType::Bluetooth};
        default:
            return {ConnectionType::Other};
    }
}

void LinuxConnectivity::onNetworkChanged() {
    Q_EMIT connectivityChanged(current());
}
