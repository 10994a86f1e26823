#pragma once

#include "core/utils/connectivity.h"

// Reports what the test sets; a change is signalled like a real one.
class FakeConnectivity final : public Connectivity {
    Q_OBJECT
public:
    explicit FakeConnectivity(std::vector<ConnectionType> types = {ConnectionType::Ethernet},
                              QObject* parent = nullptr);

    void setTypes(std::vector<ConnectionType> types);

    QCoro::Task<std::vector<ConnectionType>> checkConnectivity() override;

private:
    std::vector<ConnectionType> m_types;
};
