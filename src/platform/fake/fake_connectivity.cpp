/*
 * Keeps the connection types in one member that answers queries and is sent with the change
 * signal.
 */
#include "platform/fake/fake_connectivity.h"

FakeConnectivity::FakeConnectivity(std::vector<ConnectionType> types, QObject* parent)
    : Connectivity(parent), m_types(std::move(types)) {}

void FakeConnectivity::setTypes(std::vector<ConnectionType> types) {
    // Stored before the signal, so a slot that calls checkConnectivity() already gets the new
    // types.
    m_types = std::move(types);
    Q_EMIT connectivityChanged(m_types);
}

QCoro::Task<std::vector<ConnectionType>> FakeConnectivity::checkConnectivity() {
    co_return m_types;
}
