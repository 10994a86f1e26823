#pragma once

#include "core/utils/connectivity.h"

class QNetworkInformation;

// Connectivity from Qt's network-information backend. Without a backend (no NetworkManager on a
// headless machine) the connection is reported as `Other`, so that it counts as connected.
class LinuxConnectivity final : public Connectivity {
    Q_OBJECT
public:
    explicit LinuxConnectivity(QObject* parent = nullptr);

    QCoro::Task<std::vector<ConnectionType>> checkConnectivity() override;

private:
    std::vector<ConnectionType> current() const;
    void onNetworkChanged();

    QNetworkInformation* m_information = nullptr;
};
