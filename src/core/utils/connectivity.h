#pragma once

#include <vector>

#include <qcoro/qcorotask.h>
#include <QObject>

// How the machine is connected, as far as the operating system tells.
enum class ConnectionType { Mobile, Wifi, Ethernet, Vpn, Bluetooth, Other, None };

// The operating system's view of the network connection. When the system cannot tell, it reports
// `Other`: an unknown connection counts as connected.
class Connectivity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The current connection types, the main one first; [None] when offline.
    virtual QCoro::Task<std::vector<ConnectionType>> checkConnectivity() = 0;

Q_SIGNALS:
    void connectivityChanged(const std::vector<ConnectionType>& types);
};
